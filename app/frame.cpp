// The frame driver: frame timing, the loading phase, and the race and menu frames.
#include "app/frame.h"

#include <initializer_list>

#include "app/window.h"
#include "app/winmain.h"
#include "audio/music_rule.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_slide.h"
#include "frontend/results_screen.h"
#include "graphics/billboards.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "graphics/post_process.h"
#include "graphics/renderer.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/gl.h"
#include "platform/win32.h"
#include "race/car_assets.h"
#include "race/car_drawing.h"
#include "race/car_effects.h"
#include "race/chase_camera.h"
#include "race/race_hud.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/start_countdown.h"
#include "race/track_drawing.h"

float gFrameStep = 0.0f;
float gFrameClock = 0.0f;
float gFrameClockPrev = 0.0f;
float gFrameClockDelta = 0.0f;
float gFramesPerSecond = 0.0f;
int gFpsFrameCount = 0;
bool gLoadingPhase = true;
float gLoadingProgress = 0.0f;
FrameTimer gFrameTimer = {};
float gRaceLightPosition[4] = {200.0f, 600.0f, 0.0f, 1.0f};
float gMenuLightPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
Ms3dModel* gGarageModel = nullptr;
Ms3dModel* gGarageLampModel = nullptr;
FramePartObserver gRaceFramePartObserver = nullptr;

namespace {

// Kept in double: a float clock in milliseconds loses its fractions after a few hours.
double sFpsGroupStart = 0.0;  // seconds, the frame that ended the previous group of ten
double sFrameClockPrev = 0.0; // tenths of a second

void UpdateFramesPerSecond() {
    gFpsFrameCount += 1;
    if (gFpsFrameCount < FPS_GROUP_FRAMES) return;
    double now = FrameTimerMillisecondsPrecise() / 1000.0;
    double elapsed = now - sFpsGroupStart;
    gFpsFrameCount = 0;
    if (elapsed <= 0.0) return;  // a clock that did not move gives no rate
    gFramesPerSecond = static_cast<float>(FPS_GROUP_FRAMES / elapsed);
    sFpsGroupStart = now;
}

void UpdateFrameStep() {
    double clock = FrameTimerMillisecondsPrecise() * 0.01;
    double delta = clock - sFrameClockPrev;
    if (delta < 0.0) delta = -delta;
    sFrameClockPrev = clock;
    gFrameClock = static_cast<float>(clock);
    gFrameClockPrev = gFrameClock;
    gFrameClockDelta = static_cast<float>(delta);
    gFrameStep = SmoothFrameStep(gFrameStep, static_cast<float>(delta * 10.0));
}

constexpr float RACE_AMBIENT = 0.2f;  // the grey light every lit object of the race gets besides its lamps
constexpr float MENU_SOUND_RISE = 2.0f;

constexpr const char* GARAGE_MODEL_FILE = "base/garage/garage.ms3d";
constexpr const char* GARAGE_LAMP_FILE = "base/garage/light.ms3d";

// The garage lamps become the current lamps. Models of an earlier loading phase (tests) are freed.
void LoadGarageModels() {
    delete gGarageModel;
    gGarageModel = new Ms3dModel();
    gGarageModel->Load(GARAGE_MODEL_FILE);  // a missing file leaves the garage empty
    gGarageModel->CreateMaterialTextures();
    delete gGarageLampModel;
    gGarageLampModel = new Ms3dModel();
    gGarageLampModel->Load(GARAGE_LAMP_FILE);
    gGarageLampModel->BuildFlatTriangles();
    gGarageLampModel->BuildLamps();
}

// Returns true while the loading phase still owns the frame.
bool RunLoadingFrame() {
    gLoadingProgress += 0.01f * gFrameStep;
    DrawLoadingScreen(gLoadingProgress < LOADING_TEXT_SECONDS ? 0 : 1);
    if (gLoadingProgress <= LOADING_START_SECONDS) return true;

    gLoadingPhase = false;
    LoadBmpTextures();
    LoadCarModels();
    InitCarSpecs();
    LoadGarageModels();
    StartMenuMusicAfterLoading();  // after the asset loads: a long load after Play would drain the stream
    RandomizeMenuSlideOffsets();   // the first menu's buttons slide in
    return true;
}

// The track's model matrix is the identity.
void DrawLitTrack() {
    glPushMatrix();
    glLoadIdentity();
    glGetFloatv(GL_MODELVIEW_MATRIX, gInverseMatrix);
    TransformLightsToObjectSpace();
    glPopMatrix();
    UploadLightVectors();
    DrawTrackModel();
}

constexpr PostStep RACE_CHAIN[] = {{POST_HDR, 0}, {POST_HDR, 1}, {POST_BLUR, 1}, {POST_BLUR, 2}};

void ReportRacePart(const char* part) {
    if (gRaceFramePartObserver) gRaceFramePartObserver(part);
}

void RunRaceFrame() {
    ResizeViewToDisplayMode();
    RenderReflectionTexture(true);  // before the scene, so the cars show this frame's reflection
    ReportRacePart("reflection");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    UpdateRaceMusic();  // refill and fade; the waypoint sound follows the music gain
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);

    gl::UseProgramObjectARB(gLightProgram);
    UpdateChaseCamera(0);  // the view, the viewer for the lighting, the listener and the car sounds
    glLightfv(GL_LIGHT1, GL_POSITION, gRaceLightPosition);
    SelectNearestLamps();
    SetLightMaterial(RACE_AMBIENT);
    ReportRacePart("camera and lamps");
    DrawCars();
    ReportRacePart("cars");
    DrawLitTrack();
    gl::UseProgramObjectARB(0);
    ReportRacePart("track");

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    DrawSkybox(0.0f, SKY_BOX_BOTTOM, 0.0f, SKY_BOX_WIDTH, SKY_BOX_HEIGHT, SKY_BOX_DEPTH);
    ReportRacePart("sky box");
    glEnable(GL_FOG);
    glEnable(GL_CULL_FACE);
    UpdateAndDrawCarEffects();
    ReportRacePart("car effects");
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    DrawWaypointMarker();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    if (gTrackLampModel) gTrackLampModel->DrawLampGlows();
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    ReportRacePart("marker and glows");

    PostProcessScene(RACE_CHAIN, 4);
    ReportRacePart("post-processing");
    DrawRaceHud();
    ReportRacePart("display");

    // The race advances after the frame is drawn; below about 15 frames per second it stands still
    // rather than take steps too long for the physics.
    if (gFrameStep < RACE_UPDATE_MAX_STEP) UpdateRace();
    ReportRacePart("race step");
    if (CountdownRuns()) DrawStartCountdown();
    ReportRacePart("countdown");
    // After the finish: the career rules, the place, and the way back to the menus.
    if (gRaceFinished) ShowResultsScreen();
}

// The menu sounds play just above the chase camera's last eye, where the listener stayed after the race.
void PlaceMenuSounds() {
    for (SoundEffect* sound : {&gMenuClickSound, &gMenuHoverSound})
        sound->SetPositionVelocity(gCameraEye.x, gCameraEye.y + MENU_SOUND_RISE, gCameraEye.z, 0.0f, 0.0f, 0.0f);
}

void RunMenuFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    ResizeViewToDisplayMode();
    glLightfv(GL_LIGHT1, GL_POSITION, gMenuLightPosition);
    PlaceMenuSounds();
    UpdateMenuMusic();
    DrawMenu();
    // Hovering follows the cursor also when the mouse stands still and no message arrives.
    RunMenuHover();
}

void DrawFrameRate() {
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    PrintText(670, 500, 1.0f, 1, "FPS:%2i", FloatToInt(gFramesPerSecond));
    glDisable(GL_BLEND);
}

}  // namespace

void ResizeViewToDisplayMode() {
    int width = 800, height = 600;
    ResolutionSize(gResolutionIndex, &width, &height);
    ResizeView(width, height);
}

float SmoothFrameStep(float step, float measured) {
    if (measured > step) step += FRAME_STEP_RATE;
    if (measured < step) step -= FRAME_STEP_RATE;
    if (measured < 0.1f) step = measured;
    return step;
}

void StartFrameTimer() {
    gFrameTimer = FrameTimer{};
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        gFrameTimer.performanceCounter = false;
        gFrameTimer.multimediaStart = timeGetTime();
        gFrameTimer.secondsPerCount = 0.001f;
        gFrameTimer.frequency = 1000;
        return;
    }
    gFrameTimer.frequency = frequency.QuadPart;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    gFrameTimer.counterStart = start.QuadPart;
    gFrameTimer.performanceCounter = true;
    gFrameTimer.secondsPerCount = static_cast<float>(1.0 / static_cast<double>(frequency.QuadPart));
}

double FrameTimerMillisecondsPrecise() {
    if (gFrameTimer.performanceCounter) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        int64_t counts = now.QuadPart - gFrameTimer.counterStart;
        return static_cast<double>(counts) * 1000.0 / static_cast<double>(gFrameTimer.frequency);
    }
    uint32_t counts = timeGetTime() - gFrameTimer.multimediaStart;
    return static_cast<double>(counts);
}

float FrameTimerMilliseconds() { return static_cast<float>(FrameTimerMillisecondsPrecise()); }

void ResetFrameDriver() {
    gFrameStep = 0.0f;
    gFrameClock = gFrameClockPrev = gFrameClockDelta = 0.0f;
    gFramesPerSecond = 0.0f;
    gFpsFrameCount = 0;
    gLoadingPhase = true;
    gLoadingProgress = 0.0f;
    sFpsGroupStart = 0.0;
    sFrameClockPrev = 0.0;
}

bool RunFrame() {
    UpdateFramesPerSecond();
    UpdateFrameStep();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    if (gLoadingPhase) return RunLoadingFrame();

    if (gGameState == STATE_RACE) RunRaceFrame();
    // Tested after the race frame: the frame that leaves a race draws the menu last.
    if (gGameState != STATE_RACE) RunMenuFrame();
    if (gShowFps) DrawFrameRate();
    RestartPendingMenuMusic();
    return true;
}
