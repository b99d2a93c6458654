// Camera-facing quads, the sky box and the glow-sprite table.
#include "graphics/billboards.h"

#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "graphics/texture.h"
#include "platform/gl.h"

// Draws textured quads straight from world coordinates and collects triangle centres into a shared
// table. The billboard drawers differ only in the reference axis and sizes they hand to one common
// routine, which builds the quad from the direction to the eye. The sky box is made of five fixed
// faces around a given centre. Filling the table is separate from drawing: it replaces the
// previous contents, and its count marks how many entries are valid.
GlowSprite gGlowSprites[MAX_GLOW_SPRITES];
int gGlowSpriteCount = 0;
int gGlowSpriteFrame = 0;

namespace {

// One quad facing the eye: r = d x ref and u = d x r, not renormalised, so its extent follows the
// direction of view. False when the eye stands at the centre.
bool BillboardQuad(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ,
                   double refX, double refY, double refZ, double sizeX, double sizeY, double sizeZ) {
    const Vector3d toEye = Subtract3d(eyeX, eyeY, eyeZ, centreX, centreY, centreZ);
    // This must come before the normalising, since a zero vector has no direction.
    if (Length3d(toEye.x, toEye.y, toEye.z) == 0.0) return false;
    const Vector3d d = Normalize3d(toEye.x, toEye.y, toEye.z);
    // The length of r is the reference's length times the sine of its angle to d, so the quad
    // shrinks to nothing when seen along the reference axis. As d is a unit vector at right angles
    // to r, u gets the same length.
    const Vector3d r = Cross3d(d.x, d.y, d.z, refX, refY, refZ);
    const Vector3d u = Cross3d(d.x, d.y, d.z, r.x, r.y, r.z);
    // The sizes scale world axes, not the quad's width and height. With a vertical reference and a
    // level eye, sizeY alone sets the height, while sizeX and sizeZ share the width according to
    // the direction of view.
    const double rx = sizeX * r.x, ry = sizeY * r.y, rz = sizeZ * r.z;
    const double ux = sizeX * u.x, uy = sizeY * u.y, uz = sizeZ * u.z;
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    // The corners lie on r and u themselves, so the quad stands on one corner. With the eye along
    // +z and reference (0, 1, 0), r is (-1, 0, 0) and u is (0, -1, 0), giving the order left, top,
    // right, bottom.
    glVertex3d(centreX + rx, centreY + ry, centreZ + rz);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(centreX - ux, centreY - uy, centreZ - uz);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(centreX - rx, centreY - ry, centreZ - rz);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(centreX + ux, centreY + uy, centreZ + uz);
    glEnd();
    return true;
}

struct SkyCorner {
    float x, y, z, s, t;
};

void SkyFace(GLuint texture, const SkyCorner (&corners)[4]) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    for (const SkyCorner& c : corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

}  // namespace

void DrawBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                   float sizeX, float sizeY, float sizeZ) {
    BillboardQuad(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, 0.0, 1.0, 0.0, sizeX, sizeY, sizeZ);
}

void DrawScaledBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                         float size) {
    if (size < SCALED_BILLBOARD_MIN_SIZE) size = SCALED_BILLBOARD_MIN_SIZE;
    // The reference (1, 1, 1) has length 1.73, so size 1 reaches 5 x 1.73 = 8.66 from the centre
    // at most; seen along z it reaches 7.07. The minimum size gives an extent of 1 before that
    // factor.
    const double extent = SCALED_BILLBOARD_SCALE * static_cast<double>(size);
    BillboardQuad(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, 1.0, 1.0, 1.0, extent, extent, extent);
}

void DrawUnitBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ) {
    BillboardQuad(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0);
}

void DrawGlowSprite(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                    float sizeX, float sizeY, float sizeZ, int index) {
    // Index 0 uses textures 30 and 31, index 9 uses 48 and 49; this check keeps the lookups inside
    // that range.
    if (index < 0 || index >= GLOW_SPRITE_TEXTURE_PAIRS) return;
    // The eye at the sprite's own height: the sprite turns about the vertical axis only.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, gTextures[31 + 2 * index]);
    // Passing centreY as the eye height makes d horizontal, so r and u have length 1 and the
    // sprite keeps its full extent from any height. An eye straight above the centre draws
    // nothing.
    BillboardQuad(eyeX, centreY, eyeZ, centreX, centreY, centreZ, 0.0, 1.0, 0.0, sizeX, sizeY, sizeZ);
    // The light must follow the mask; the other way round, the mask would darken the light just
    // added.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, gTextures[30 + 2 * index]);
    BillboardQuad(eyeX, centreY, eyeZ, centreX, centreY, centreZ, 0.0, 1.0, 0.0, sizeX, sizeY, sizeZ);
}

void DrawSkybox(float x, float yBottom, float z, float width, float height, float depth) {
    // x and z name the middle of the box but yBottom its floor: at the origin with width 8000, x
    // runs from -4000 to 4000. The faces share these bounds, so their edges meet exactly.
    const float x0 = x - width / 2.0f, x1 = x0 + width;
    const float y0 = yBottom, y1 = yBottom + height;
    const float z0 = z - depth / 2.0f, z1 = z0 + depth;
    glEnable(GL_TEXTURE_2D);
    // Each face winds counter-clockwise and reads upright, unmirrored, from inside the box.
    const GLuint* faces = &gTextures[SKY_BOX_FIRST_TEXTURE];
    SkyFace(faces[0], {{x1, y0, z0, 1, 0}, {x1, y1, z0, 1, 1}, {x0, y1, z0, 0, 1}, {x0, y0, z0, 0, 0}});
    SkyFace(faces[1], {{x0, y0, z1, 1, 0}, {x0, y1, z1, 1, 1}, {x1, y1, z1, 0, 1}, {x1, y0, z1, 0, 0}});
    SkyFace(faces[2], {{x1, y1, z0, 0, 1}, {x1, y1, z1, 0, 0}, {x0, y1, z1, 1, 0}, {x0, y1, z0, 1, 1}});
    SkyFace(faces[3], {{x0, y1, z0, 1, 1}, {x0, y1, z1, 0, 1}, {x0, y0, z1, 0, 0}, {x0, y0, z0, 1, 0}});
    SkyFace(faces[4], {{x1, y0, z0, 0, 0}, {x1, y0, z1, 1, 0}, {x1, y1, z1, 1, 1}, {x1, y1, z0, 0, 1}});
}

// Walks triangles through their groups because the material belongs to the group; a triangle
// listed in no group gets no entry.
void MeshModel::StoreTriangleCentroids() {
    gGlowSpriteCount = 0;
    for (int g = 0; g < numGroups; ++g) {
        const ModelGroup& group = groups[g];
        for (int k = 0; k < group.numTriangles; ++k) {
            if (gGlowSpriteCount >= MAX_GLOW_SPRITES) return;  // the table is full: the rest are left out
            const ModelTriangle& triangle = triangles[group.triangleIndices[k]];
            GlowSprite& sprite = gGlowSprites[gGlowSpriteCount];
            for (int axis = 0; axis < 3; ++axis) {
                float sum = 0.0f;
                for (int corner = 0; corner < 3; ++corner)
                    sum += vertices[triangle.vertexIndices[corner]].position[axis];
                // The mean of the three corners: x values 0, 3 and 6 give 3.
                sprite.position[axis] = static_cast<float>(sum / 3.0);
            }
            sprite.textureIndex = group.materialIndex;
            // Counted only once the entry is filled, so the count never covers a half-written one.
            ++gGlowSpriteCount;
        }
    }
}
