// Lamp lighting: choosing the nearest lamps, carrying the lights into object space, the lamp glows.
#include "graphics/lighting.h"

#include <cstring>

#include "frontend/game_state.h"
#include "graphics/billboards.h"
#include "graphics/gl_extensions.h"
#include "graphics/mesh_model.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/gl.h"

// The slots before the first selection.
ShaderLights gShaderLights = {
    {{-70.0f, 7.5f, -107.0f, 1.0f},
     {-35.0f, 7.5f, -107.0f, 1.0f},
     {0.0f, 7.5f, -107.0f, 1.0f},
     {-4.0f, 7.5f, -107.0f, 1.0f},
     {-4.0f, 7.5f, -107.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f}},
    {{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    {LAMP_FOCUS, LAMP_FOCUS, LAMP_FOCUS, LAMP_FOCUS},
};

// One array in three parts, found by the LOCAL_ constants: light positions, lamp directions and
// the viewer. TransformLightsToObjectSpace fills it for one model and UploadLightVectors reads it.
Vector3 gLocalLightVectors[LOCAL_LIGHT_VECTOR_COUNT];

namespace {

// The fourth component of 1 marks a point rather than a direction.
void SetSlotPosition(int slot, const float position[3]) {
    for (int axis = 0; axis < 3; ++axis) gShaderLights.positions[slot][axis] = position[axis];
    gShaderLights.positions[slot][3] = 1.0f;
}

void SetSlotColour(int slot, const float colour[3]) {
    for (int axis = 0; axis < 3; ++axis) gShaderLights.colours[slot][axis] = colour[axis];
    gShaderLights.colours[slot][3] = 1.0f;
}

// For lamp slots only. The fixed light in the last slot is given just a position and a colour.
void FillSlot(int slot, const Lamp& lamp) {
    SetSlotPosition(slot, lamp.position);
    SetSlotColour(slot, lamp.colour);
    for (int axis = 0; axis < 3; ++axis) gShaderLights.directions[slot][axis] = lamp.direction[axis];
    gShaderLights.focus[slot] = lamp.focus;
}

// Exchange sort by horizontal distance, whole records swapped in place. Equal distances are never
// exchanged with each other directly, so the order of the last selection decides among them.
void SortLampsByDistance() {
    for (int i = 0; i < gLampCount - 1; ++i)
        for (int j = i + 1; j < gLampCount; ++j)
            if (gLamps[i].distanceSq > gLamps[j].distanceSq) {
                // A full copy is needed, since the next line overwrites the record.
                const Lamp farther = gLamps[i];
                gLamps[i] = gLamps[j];
                gLamps[j] = farther;
            }
}

void SetColourUniform(GLint location, int slot) {
    const float* c = gShaderLights.colours[slot];
    gl::Uniform4fARB(location, c[0], c[1], c[2], 1.0f);
}

// Reads the object-space copy and not gShaderLights, so the value belongs to the model last
// transformed.
void SetPositionUniform(GLint location, int slot) {
    const Vector3& p = gLocalLightVectors[LOCAL_LIGHT_POSITIONS + slot];
    gl::Uniform4fARB(location, p.x, p.y, p.z, 1.0f);
}

void SetDirectionUniform(GLint location, int slot) {
    const Vector3& d = gLocalLightVectors[LOCAL_LIGHT_DIRECTIONS + slot];
    gl::Uniform3fARB(location, d.x, d.y, d.z);
}

}  // namespace

// Either test is enough: a lamp behind the viewer still counts when it is near, and a distant one
// counts when it lies close to the view direction. The distance limit is squared like the field,
// which saves a square root.
bool LampQualifies(const Lamp& lamp) {
    return lamp.viewAngle <= LAMP_VIEW_ANGLE || lamp.distanceSq <= LAMP_NEAR_DISTANCE_SQ;
}

// Measures each lamp against the viewer, sorts the table and gives the slots to the nearest lamps
// that qualify. It changes only gLamps and gShaderLights and makes no GL calls.
void SelectLampSlots() {
    // Normalised with the kit's rule: a vector without horizontal length becomes zero, and the
    // angle to or from a zero vector is 0, so such lamps qualify.
    neV3 view = neV3::Make(gViewDirection.x, 0.0f, gViewDirection.z);
    view.Normalize();
    const neV3 viewer = gViewerPosition;
    for (int i = 0; i < gLampCount; ++i) {
        Lamp& lamp = gLamps[i];
        // Only x and z count, so a lamp's height above the viewer affects neither its distance nor
        // its angle.
        const float dx = viewer.x - lamp.position[0];
        const float dz = viewer.z - lamp.position[2];
        lamp.distanceSq = dx * dx + dz * dz;
        neV3 toLamp = neV3::Make(lamp.position[0] - viewer.x, 0.0f, lamp.position[2] - viewer.z);
        toLamp.Normalize();
        // The sign tells left from right. Dropping it lets a single limit serve both sides.
        lamp.viewAngle = AbsF(static_cast<float>(SignedYawAngle(view, toLamp)));
    }
    // Must come before the filling loop, which takes lamps in table order and stops once the slots
    // are full.
    SortLampsByDistance();

    // Counts slots, not lamps: if the second nearest lamp fails the test, the third nearest takes
    // slot 1 and no gap is left.
    int filled = 0;
    for (int i = 0; i < gLampCount && filled < LAMP_SLOTS; ++i)
        if (LampQualifies(gLamps[i])) FillSlot(filled++, gLamps[i]);
    // A slot without a lamp is parked far below the scene and keeps its other values.
    for (int slot = filled; slot < LAMP_SLOTS; ++slot) SetSlotPosition(slot, LAMP_PARKING_POSITION);

    // The last slot is kept for a light that is no lamp. It is rewritten on each call, so entering
    // or leaving the pause takes effect at the next selection.
    const int fixed = SHADER_LIGHT_SLOTS - 1;
    if (gGameState == STATE_PAUSE) {
        SetSlotPosition(fixed, PAUSE_LIGHT_POSITION);
        SetSlotColour(fixed, PAUSE_LIGHT_COLOUR);
    } else {
        SetSlotPosition(fixed, FIXED_LIGHT_POSITION);
        SetSlotColour(fixed, FIXED_LIGHT_COLOUR);
    }
}

// Uploads what is the same for all models: colours and focus. Positions and directions depend on
// the model and go through TransformLightsToObjectSpace and UploadLightVectors. The uniform calls
// act on the program in use, so the lighting program must be active and its entry points fetched.
void SelectNearestLamps() {
    SelectLampSlots();
    const LightUniforms& u = gLightUniforms;
    gl::Uniform1iARB(u.decal, 0);
    gl::Uniform1iARB(u.decal2, 1);
    SetColourUniform(u.lightColor, 0);
    SetColourUniform(u.light2Color, 1);
    SetColourUniform(u.light3Color, 2);
    SetColourUniform(u.light4Color, 3);
    SetColourUniform(u.light5Color, 4);
    gl::Uniform1iARB(u.lightFocus, gShaderLights.focus[0]);
    gl::Uniform1iARB(u.light2Focus, gShaderLights.focus[1]);
    gl::Uniform1iARB(u.light3Focus, gShaderLights.focus[2]);
    gl::Uniform1iARB(u.light4Focus, gShaderLights.focus[3]);
}

// Expects the model matrix in gInverseMatrix and inverts it in place. The matrix must be loaded
// afresh before each call, since a second call on the same contents would turn the inverse back.
// Run it after the lamp selection and before UploadLightVectors.
void TransformLightsToObjectSpace() {
    // The inverse pivots, so a model matrix turned a quarter turn stays finite.
    InvertMatrix4(gInverseMatrix);
    Matrix4 toObject;
    std::memcpy(toObject.m, gInverseMatrix, sizeof toObject.m);
    for (int slot = 0; slot < SHADER_LIGHT_SLOTS; ++slot) {
        const float* p = gShaderLights.positions[slot];
        gLocalLightVectors[LOCAL_LIGHT_POSITIONS + slot] = toObject.TransformPoint(p[0], p[1], p[2]);
    }
    // Only lamp slots have a direction, hence the shorter loop. A direction has no place of its
    // own, so it is not transformed as a point.
    for (int slot = 0; slot < LAMP_SLOTS; ++slot) {
        const float* d = gShaderLights.directions[slot];
        gLocalLightVectors[LOCAL_LIGHT_DIRECTIONS + slot] = toObject.TransformDirection(d[0], d[1], d[2]);
    }
    // The viewer is carried over too, so that lights and viewer are in the same space as the
    // model's vertices.
    gLocalLightVectors[LOCAL_CAMERA] = toObject.TransformPoint(gViewerPosition.x, gViewerPosition.y, gViewerPosition.z);
}

// Only the ambient level varies. The zero specular and emissive colours mean that neither adds any
// light of its own.
void SetLightMaterial(float ambient) {
    const LightUniforms& u = gLightUniforms;
    gl::Uniform4fARB(u.ambientColor, ambient, ambient, ambient, 1.0f);
    gl::Uniform4fARB(u.matAmbient, 0.5f, 0.5f, 0.5f, 1.0f);
    gl::Uniform4fARB(u.matDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    gl::Uniform4fARB(u.matSpecular, 0.0f, 0.0f, 0.0f, 1.0f);
    gl::Uniform4fARB(u.emissive, 0.0f, 0.0f, 0.0f, 1.0f);
    gl::Uniform1fARB(u.shininess, 0.0f);
}

// Sends the vectors of the last TransformLightsToObjectSpace call, so the pair has to run again
// for each model with its own matrix.
void UploadLightVectors() {
    const LightUniforms& u = gLightUniforms;
    SetPositionUniform(u.lightPos, 0);
    SetPositionUniform(u.light2Pos, 1);
    SetPositionUniform(u.light3Pos, 2);
    SetPositionUniform(u.light4Pos, 3);
    SetPositionUniform(u.light5Pos, 4);
    SetDirectionUniform(u.lightOri, 0);
    SetDirectionUniform(u.light2Ori, 1);
    SetDirectionUniform(u.light3Ori, 2);
    SetDirectionUniform(u.light4Ori, 3);
    const Vector3& camera = gLocalLightVectors[LOCAL_CAMERA];
    // Despite its name, cameraOri receives the viewer's position in object space, not a direction.
    gl::Uniform3fARB(u.cameraOri, camera.x, camera.y, camera.z);
}

void MeshModel::DrawLampGlows() const {
    // Reads only the lamp table: the glows stand over the lamps of the last selection.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Adds each glow, scaled by its alpha, to what is already on the screen. Overlapping glows
    // grow brighter and the order of drawing makes no difference, so no back-to-front sort is
    // needed.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, gTextures[LAMP_GLOW_TEXTURE]);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Glows must not write depth, or one would hide parts of another behind it.
    glDepthMask(GL_FALSE);
    // The selection leaves the table nearest first, so the cap drops the farthest lamps.
    const int glows = gLampCount < MAX_LAMP_GLOWS ? gLampCount : MAX_LAMP_GLOWS;
    for (int i = 0; i < glows; ++i) {
        const Lamp& lamp = gLamps[i];
        glColor4f(lamp.colour[0], lamp.colour[1], lamp.colour[2], LAMP_GLOW_ALPHA);
        DrawScaledBillboard(gCameraEye.x, gCameraEye.y, gCameraEye.z, lamp.position[0], lamp.position[1],
                            lamp.position[2], LAMP_GLOW_SIZE);
    }
    // These are set to fixed values, not to what the caller had. The blend function stays
    // additive, so later blended drawing must choose its own.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
