// The glow-sprite pass: distances from the player's car, the exchange sort and the two-pass sprites.
#include "graphics/glow_sprites.h"

#include <cmath>
#include <utility>

#include "graphics/billboards.h"
#include "graphics/renderer.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"

namespace {

// Clamps the shared count to the table's size, so loops that use this result stay inside
// gGlowSprites.
int ValidSprites() {
    if (gGlowSpriteCount < 0) return 0;
    return gGlowSpriteCount > MAX_GLOW_SPRITES ? MAX_GLOW_SPRITES : gGlowSpriteCount;
}

// The player's car on the ground plane; false without a body, outside a race.
bool PlayerCarGround(float& x, float& z) {
    neRigidBody* body = gCars[0].body;
    if (!body) return false;
    const neV3 position = body->GetPos();
    x = position.x;
    z = position.z;
    return true;
}

// Height is ignored: a sprite 3 along x and 4 along z away is at distance 5 however high it
// stands.
float GroundDistance(const GlowSprite& sprite, float x, float z) {
    const float dx = sprite.position[0] - x;
    const float dz = sprite.position[2] - z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void SortGlowSprites() {
    float carX = 0.0f, carZ = 0.0f;
    if (!PlayerCarGround(carX, carZ)) return;
    const int count = ValidSprites();
    for (int k = 0; k < count; ++k) gGlowSprites[k].distance = GroundDistance(gGlowSprites[k], carX, carZ);
    // Compares each pair and puts the farther entry first. Whole records are swapped, so each
    // distance moves with its sprite. The work grows with the square of the count, which is why
    // the drawing pass does not sort on every call.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (gGlowSprites[i].distance < gGlowSprites[j].distance) std::swap(gGlowSprites[i], gGlowSprites[j]);
}

void DrawGlowSprites() {
    if (gGlowSpriteFrame == GLOW_SPRITE_SORT_FRAME) SortGlowSprites();
    // The counter goes from 20 to 21, and the call that finds 21 restarts it at 0, so the sort
    // comes round once in 21 calls.
    if (gGlowSpriteFrame > GLOW_SPRITE_LAST_FRAME) gGlowSpriteFrame = 0;

    glDisable(GL_CULL_FACE);
    // Without depth writes, overlapping sprites do not cut pieces out of each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float carX = 0.0f, carZ = 0.0f;
    if (PlayerCarGround(carX, carZ)) {
        const int count = ValidSprites();
        // With 450 valid entries this starts at 150 and covers the last 300.
        const int first = count > GLOW_SPRITES_DRAWN ? count - GLOW_SPRITES_DRAWN : 0;
        for (int k = first; k < count; ++k) {
            GlowSprite& sprite = gGlowSprites[k];
            // The car moves between sorts, so the range test needs a fresh distance; the table's
            // order waits for the next sort.
            sprite.distance = GroundDistance(sprite, carX, carZ);
            if (sprite.distance >= GLOW_SPRITE_DRAW_DISTANCE) continue;
            DrawGlowSprite(gCameraEye.x, gCameraEye.y, gCameraEye.z, sprite.position[0], sprite.position[1],
                           sprite.position[2], GLOW_SPRITE_SIZE[0], GLOW_SPRITE_SIZE[1], GLOW_SPRITE_SIZE[2],
                           sprite.textureIndex);
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    ++gGlowSpriteFrame;
}
