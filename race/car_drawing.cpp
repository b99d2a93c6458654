// The race cars drawn through the lamp lighting, and the car-paint reflection picture.
#include "race/car_drawing.h"

#include <cmath>
#include <cstring>

#include "app/frame.h"
#include "frontend/menu_screens.h"
#include "graphics/billboards.h"
#include "graphics/corner_clear.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/mesh_model.h"
#include "graphics/post_process.h"
#include "graphics/render_targets.h"
#include "graphics/renderer.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/race_start.h"
#include "race/track_drawing.h"

namespace {

bool IsFrontWheel(int wheel) { return wheel == 0 || wheel == 1; }
bool IsLeftWheel(int wheel) { return wheel == 1 || wheel == 3; }

const CarModelPair* ModelsOf(const Car& car) {
    if (car.model < 0 || car.model >= CAR_MODEL_COUNT) return nullptr;
    return &gCarModels[car.model];
}

// The per-object light protocol: the lights carried into the space of an object drawn with this
// model matrix. The matrix goes to gInverseMatrix as OpenGL would have built it on the identity.
void LightObject(const Matrix4& model) {
    std::memcpy(gInverseMatrix, model.m, sizeof model.m);
    TransformLightsToObjectSpace();
}

void DrawLitModel(const Matrix4& model, Ms3dModel* mesh) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(model.m);
    UploadLightVectors();
    if (mesh) mesh->Draw(false);
    glPopMatrix();
}

void SetRefInt(float value) { gl::Uniform1fARB(gLightUniforms.RefInt, value); }

void DrawCar(const Car& car) {
    const CarModelPair* models = ModelsOf(car);
    const Matrix4 body = BodyMatrix(car.body->GetTransform());
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        const Matrix4 wheel = body * CarWheelBodyMatrix(car, WHEEL_DRAW_ORDER[i]);
        LightObject(wheel);
        if (i == 0) glColor3f(1.0f, 1.0f, 1.0f);
        DrawLitModel(wheel, models ? models->wheel : nullptr);
    }

    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    SetRefInt(1.0f);

    Matrix4 lift;
    lift.SetTranslationY(CAR_BODY_LIFT);
    const Matrix4 raised = body * lift;
    LightObject(raised);
    DrawLitModel(raised, models ? models->body : nullptr);

    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    SetRefInt(0.0f);
}

void SetAmbient() {
    gl::Uniform4fARB(gLightUniforms.ambientColor, REFLECTION_AMBIENT, REFLECTION_AMBIENT, REFLECTION_AMBIENT, 1.0f);
}

void DrawRaceReflectionScene() {
    if (!gCars[0].body) return;  // no race world: the picture stays black
    gl::UseProgramObjectARB(gLightProgram);
    // The viewer and the lamps are still the previous frame's: the chase camera runs after this pass.
    const neV3 eye = gCars[0].body->GetPos();
    gluLookAt(eye.x, eye.y, eye.z, gViewerPosition.x, gViewerPosition.y, gViewerPosition.z, 0.0, 1.0, 0.0);
    SetAmbient();
    LightObject(Matrix4());
    UploadLightVectors();
    DrawTrackModel();
    gl::UseProgramObjectARB(0);

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawSkybox(0.0f, SKY_BOX_BOTTOM, 0.0f, SKY_BOX_WIDTH, SKY_BOX_HEIGHT, SKY_BOX_DEPTH);
    glDisable(GL_LIGHTING);
    if (gTrackLampModel) gTrackLampModel->DrawLampGlows();
}

void DrawGarageReflectionScene() {
    gl::UseProgramObjectARB(gLightProgram);
    gluLookAt(0.0, 0.0, 0.0, gViewerPosition.x, gViewerPosition.y, gViewerPosition.z, 0.0, 1.0, 0.0);
    SetAmbient();
    LightObject(Matrix4());  // before the swing: the garage is lit as it stands
    glPushMatrix();
    glRotatef(10.0f + 5.0f * std::sin(0.017f * gMenuClock), 1.0f, 0.0f, 0.0f);
    glRotatef(-60.0f * std::sin(0.01f * gMenuClock), 0.0f, 1.0f, 0.0f);
    UploadLightVectors();
    glDisable(GL_LIGHTING);
    if (gGarageModel) gGarageModel->Draw(false);
    glPopMatrix();
    gl::UseProgramObjectARB(0);
}

void CopyReflection() {
    glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
    CopyBackBufferToBoundTexture(GL_RGBA, REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
}

// Draws the bound picture over the square with s running the other way. The depth test is off for
// the quad: the scene's depths are still in the square, and a surface nearer than the quad's depth
// would keep its unmirrored texels.
void DrawMirroredQuad() {
    const float size = static_cast<float>(REFLECTION_TEXTURE_SIZE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, size, 0.0, size, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(size, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(size, size, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.0f, size, 0.0f);
    glEnd();
    if (depthTest) glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The copied picture drawn back mirrored and copied again.
void MirrorReflection() {
    DrawMirroredQuad();
    CopyReflection();
}

// With framebuffer objects the view is copied into a texture of its own and drawn mirrored straight
// into gReflectionTexture: the same texels as the second copy, without its wait. The view itself
// stays in the back buffer: drawn into a texture, the software renderer rasterises it the other way
// up, a shade different.
TextureTarget sReflectionTarget;

bool MirrorViewIntoReflection() {
    if (!DrawingIntoTextures() || gReflectionViewTexture == 0) return false;
    glBindTexture(GL_TEXTURE_2D, gReflectionViewTexture);
    CopyBackBufferToBoundTexture(GL_RGBA, REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
    if (!DrawIntoTexture(sReflectionTarget, gReflectionTexture, REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE,
                         GL_RGBA))
        return false;
    DrawMirroredQuad();
    DrawIntoWindow();
    glBindTexture(GL_TEXTURE_2D, gReflectionTexture);
    return true;
}

}  // namespace

Matrix4 WheelBodyMatrix(int wheel, float frontAxle, float rearAxle, float lift, float steer, float spinDegrees) {
    const bool front = IsFrontWheel(wheel);
    const bool left = IsLeftWheel(wheel);
    Matrix4 place;
    place.SetTranslation(Vector3(front ? frontAxle * WHEEL_AXLE_SCALE : -(rearAxle * WHEEL_AXLE_SCALE),
                                 WHEEL_CENTRE_HEIGHT - lift, left ? -WHEEL_DRAWN_SIDE : WHEEL_DRAWN_SIDE));
    Matrix4 result = place;
    if (front) {
        Matrix4 steering;
        steering.SetRotationY(steer * STEER_DEGREES_PER_RADIAN);
        result = result * steering;
    }
    Matrix4 spin;
    spin.SetRotationZ(spinDegrees);
    result = result * spin;
    if (left) {
        Matrix4 flip;
        flip.SetRotationX(LEFT_WHEEL_TURN);
        result = result * flip;
    }
    return result;
}

Matrix4 CarWheelBodyMatrix(const Car& car, int wheel) {
    if (car.model < 0 || car.model >= CAR_MODEL_COUNT || wheel < 0 || wheel >= WHEEL_COUNT) return Matrix4();
    const CarSpec& axles = gCarSpecs[car.model];
    return WheelBodyMatrix(wheel, axles.frontAxle, axles.rearAxle, car.wheelLift[wheel], car.steer, car.wheelSpin[wheel]);
}

void DrawCars() {
    for (const Car& car : gCars)
        if (car.body) DrawCar(car);
}

void RenderReflectionTexture(bool race) {
    glViewport(0, 0, REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(REFLECTION_FIELD_OF_VIEW, 1.0, REFLECTION_NEAR, REFLECTION_FAR);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    // The pass draws only in its corner, and the race frame clears the whole frame right after it;
    // the garage scene draws over what this clear leaves.
    if (race) ClearBottomLeftCorner(REFLECTION_TEXTURE_SIZE, REFLECTION_TEXTURE_SIZE);
    else glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    if (race) DrawRaceReflectionScene();
    else DrawGarageReflectionScene();

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    if (!race) {
        CopyReflection();
    } else if (!MirrorViewIntoReflection()) {
        CopyReflection();
        MirrorReflection();
    }

    ResizeViewToDisplayMode();
}
