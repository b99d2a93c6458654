// The garage scene behind the menus.
#include "frontend/garage_scene.h"

#include <cmath>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_screens.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "graphics/post_process.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "race/car_assets.h"
#include "race/car_drawing.h"

namespace {

constexpr float GARAGE_VIEWER_Y = 0.5f;
constexpr float GARAGE_VIEWER_Z = -10.5f;
constexpr float WHEEL_Y = -0.48f;
constexpr float WHEEL_Z = 1.0f;  // right wheels at +1, left ones at -1

// The camera: tilted 5..15 degrees and turned up to 60 degrees either way, slowly, by the menu clock.
void ApplyGarageView() {
    glTranslatef(0.0f, -GARAGE_VIEWER_Y, GARAGE_VIEWER_Z);
    glRotatef(10.0f + 5.0f * std::sin(0.017f * gMenuClock), 1.0f, 0.0f, 0.0f);
    glRotatef(-60.0f * std::sin(0.01f * gMenuClock), 0.0f, 1.0f, 0.0f);
}

// The lights carried into the space of an object whose model matrix is on the modelview right now.
void LightsForCurrentMatrix() {
    glGetFloatv(GL_MODELVIEW_MATRIX, gInverseMatrix);
    TransformLightsToObjectSpace();
}

struct WheelPlace {
    float x, z;
    bool left;  // mirrored to face outward
};

void ApplyWheelPlace(const WheelPlace& wheel) {
    glTranslatef(wheel.x, WHEEL_Y, wheel.z);
    if (wheel.left) glRotatef(-180.0f, 1.0f, 0.0f, 0.0f);
}

void DrawCarBody(Ms3dModel* body) {
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    gl::Uniform1fARB(gLightUniforms.RefInt, 1.0f);
    if (body) body->Draw(false);
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    gl::Uniform1fARB(gLightUniforms.RefInt, 0.0f);
}

// The car the player has selected, also on screens where it is not chosen; none before the cars load.
const CarModelPair* SelectedCarModels() {
    if (gSelectedCar < 0 || gSelectedCar >= CAR_MODEL_COUNT) return nullptr;
    return &gCarModels[gSelectedCar];
}

}  // namespace

void DrawGarageScene() {
    // A frame before the renderer has its programs (only the frame-driver tests run one) has no scene.
    if (!gLightProgram) return;
    gViewDirection = neV3{0.0f, 0.0f, -1.0f, 0.0f};
    gViewerPosition = neV3{0.0f, GARAGE_VIEWER_Y, GARAGE_VIEWER_Z, 0.0f};
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);

    RenderReflectionTexture(false);

    gl::UseProgramObjectARB(gLightProgram);
    SelectNearestLamps();
    SetLightMaterial(0.0f);  // the garage has no ambient light: only its lamps

    // The garage and the body stand at the origin: their model matrix is the identity.
    glPushMatrix();
    glLoadIdentity();
    LightsForCurrentMatrix();
    glPopMatrix();

    glPushMatrix();
    ApplyGarageView();
    UploadLightVectors();
    if (gGarageModel) gGarageModel->Draw(false);

    const CarModelPair* car = SelectedCarModels();
    DrawCarBody(car ? car->body : nullptr);

    if (car) {
        const CarSpec& axles = gCarSpecs[gSelectedCar];
        const float rearX = -axles.rearAxle * WHEEL_AXLE_SCALE, frontX = axles.frontAxle * WHEEL_AXLE_SCALE;
        const WheelPlace wheels[4] = {
            {rearX, WHEEL_Z, false}, {rearX, -WHEEL_Z, true}, {frontX, WHEEL_Z, false}, {frontX, -WHEEL_Z, true}};
        for (const WheelPlace& wheel : wheels) {
            glPopMatrix();
            glPushMatrix();
            glLoadIdentity();
            ApplyWheelPlace(wheel);
            LightsForCurrentMatrix();
            glPopMatrix();
            glPushMatrix();
            ApplyGarageView();
            ApplyWheelPlace(wheel);
            UploadLightVectors();
            if (car->wheel) car->wheel->Draw(false);
        }
    }
    glPopMatrix();

    gl::UseProgramObjectARB(0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);

    // The scene covers the whole screen of the display mode: 640x480 at the lowest resolution, not
    // 800x600. The glow the menus add over it is its copy blurred both ways (the tone pass is
    // replaced by the first blur, which starts again from the scene).
    static const PostStep GARAGE_CHAIN[] = {{POST_HDR, 0}, {POST_BLUR, 0}, {POST_BLUR, 1}};
    PostProcessScene(GARAGE_CHAIN, 3);
}
