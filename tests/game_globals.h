// The game's globals, hooks and working folder as they stand before any test, and the means to put
// them back: every test of the unit-test binary starts from them, in one process and in any order,
// as it would in a process of its own (tests/game_globals_reset.cpp does it after each test).
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <type_traits>
#include <vector>

#include "app/frame.h"
#include "app/window.h"
#include "app/winmain.h"
#include "audio/music.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/menu_input.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_slide.h"
#include "frontend/results_screen.h"
#include "frontend/window_proc.h"
#include "graphics/billboards.h"
#include "graphics/gl_extensions.h"
#include "graphics/lighting.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "graphics/particle_field.h"
#include "graphics/particles.h"
#include "graphics/post_process.h"
#include "graphics/render_targets.h"
#include "graphics/renderer.h"
#include "graphics/shadow_volume.h"
#include "graphics/text.h"
#include "graphics/texture.h"
#include "platform/platform_hooks.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/chase_camera.h"
#include "race/computer_driver.h"
#include "race/data_file.h"
#include "race/lens_flare.h"
#include "race/pedestrian_models.h"
#include "race/pedestrian_spawns.h"
#include "race/pedestrians.h"
#include "race/player_control.h"
#include "race/race_hud.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/track_objects.h"
#include "race/waypoints.h"

namespace test_support {

// Taken once, before the first test. Restore gives back values: a GL name, a track model or a world a
// test leaves behind is forgotten, not released (the leak checker then names the test's leak). The car
// and garage models, which the game keeps for the whole run once loading ends, are freed; objects
// that own buffers (the emitters, the music sources) are made again as at start.
class GameGlobals {
public:
    GameGlobals() : mWorkingFolder(std::filesystem::current_path()), mStartModels(RunModels()) {
        // The window and its context.
        Keep(gInstance, gWindow, gDeviceContext, gRenderContext, gFullscreen, gPixelFormat, gStartupWidth,
             gStartupHeight, gStartupColorBits);
        // Start-up, frame driver, hot keys.
        Keep(gHotkeyLatch, gShowFps, gCameraMode, gPostTextureWidth, gPostTextureHeight, gFrameStep, gFrameClock,
             gFrameClockPrev, gFrameClockDelta, gFramesPerSecond, gFpsFrameCount, gLoadingPhase, gLoadingProgress,
             gFrameTimer, gRaceLightPosition, gMenuLightPosition, gGarageModel, gGarageLampModel,
             gRaceFramePartObserver);
        // Renderer: entry points of the last context, programs, uniforms, render targets, textures.
        Keep(gl::MultiTexCoord1fARB, gl::MultiTexCoord2fARB, gl::MultiTexCoord3fARB, gl::MultiTexCoord4fARB,
             gl::ActiveTextureARB, gl::ClientActiveTextureARB, gl::CreateProgramObjectARB,
             gl::CreateShaderObjectARB, gl::CompileShaderARB, gl::LinkProgramARB, gl::GetInfoLogARB,
             gl::DeleteObjectARB, gl::UseProgramObjectARB, gl::ShaderSourceARB, gl::AttachObjectARB,
             gl::GetObjectParameterivARB, gl::GetUniformLocationARB, gl::Uniform4fARB, gl::Uniform3fARB,
             gl::Uniform2fARB, gl::Uniform1fARB, gl::Uniform1iARB, gl::UniformMatrix4fvARB);
        Keep(gLightProgram, gBlurProgram, gHdrProgram, gLightUniforms, gBlurUniforms, gHdrUniforms, gSceneTexture,
             gPostTexture, gBloomTexture, gReflectionTexture, gEnvironmentCubeMap, gCubeMapFaces, gViewerPosition,
             gViewDirection, gCameraEye, gWhiteTexture, gSmallFontBase, gLargeFontBase, gTextColor, gTextAlpha,
             gPrintObserver, gTextures, gStartupTextures, gSkyCubeMap);
        Keep(gl::GenFramebuffers, gl::BindFramebuffer, gl::IsFramebuffer, gl::FramebufferTexture2D,
             gl::GetFramebufferAttachmentParameteriv, gl::CheckFramebufferStatus, gl::BlitFramebuffer,
             gDrawIntoTextures, gPostTextureSpare, gReflectionViewTexture, gBackBufferHoldsScene);
        Keep(gLamps, gLampCount, gShaderLights, gLocalLightVectors, gInverseMatrix, gParticleField, gParticleRandom,
             gShadowMeshes, gShadowLightPosition, gGlowSprites, gGlowSpriteCount, gGlowSpriteFrame);
        for (const Texture& texture : gTgaTextures) mTgaTextures.push_back(TextureFields(texture));
        // Sounds and music: the values, not the objects' buffers.
        Keep(gEngineSounds, gCrashSound0, gCrashSound1, gCrashSound2, gCrashSound3, gSkidSound, gWaypointSound,
             gEngineCoastSound, gGearSound, gNitroSound, gWindSound, gMenuClickSound, gMenuHoverSound,
             gAudioBufferCache, gMusicFade, gMenuMusicRestartPending, gAudioDevice, gAudioContext);
        // The race.
        Keep(gCarSpecs, gCarModels, gCarPower, gCarSpeed, gCarSuspension, gRaceStarting, gRaceFinished,
             gOverlayTimer, gPlayerSpeed, gRaceLaps, gSimulator, gRaceTime, gLapTime, gTrackCollisionModel,
             gDataFile, gZombies, gSpeedometer, gThrottleBlend, gPlayerSkid, gPlayerDriftMeter, gDriftScore,
             gPlayerPlace, gBestLapTime, gMarkerPulse, gSunPosition, gTrackModel, gTrackLampModel, gRaceRunning);
        Keep(gCameraTargetDirX, gCameraTargetDirZ, gCameraDirX, gCameraDirZ, gCameraOrbitAngle, gZombiePartModels,
             gTrackObjects, gTrackObjectCount, gWaypoints, gWaypointCount, gSpawnPoints, gSpawnPointCount,
             gSpawnPointCountLoaded, gZombieCount, gStandings, gCars, gBodyList, gBodyListCount, gAiSkid);
        // The front end and the data files.
        Keep(gMenuCursorX, gMenuCursorY, gBottomButtonSlide, gTopButtonSlide, gRightButtonSlide, gLeftButtonSlide,
             gButtonHover, gNewCarOpened, gKeys, gWindowActive, gLeftButtonDown, gRightButtonDown, gResolutionIndex,
             gScreenWidth, gScreenHeight, gColorBits, gDepthBits, gSoundOn, gMusicOn, gMouseSensitivity,
             gSettingsApplied, gMouseSteering, gCarOwned, gTuningPackages, gRaceSlots, gUnlockedCompetition,
             gCareerPoints, gMoney, gGameState, gSelectedCar, gSelectedCompetition, gSelectedRace, gFastRaceTrack,
             gCareerRace, gCareerScoringPending, gQuitRequested, gMenuClock);
        Keep(gPlatformFaults, gPlatformSwapCount);
        // Each hook setter hands back the hook it replaced.
        mMessageBoxes = SetMessageBoxHandler(nullptr);
        SetMessageBoxHandler(mMessageBoxes);
        mClock = SetClockSource(nullptr);
        SetClockSource(mClock);
        mGlLookup = SetGlProcLookup(nullptr);
        SetGlProcLookup(mGlLookup);
        mUrlOpener = SetUrlOpener(nullptr);
        SetUrlOpener(mUrlOpener);
        mTrace = SetPlatformTrace(nullptr);
        SetPlatformTrace(mTrace);
        mCursor = SetCursorSource(nullptr);
        SetCursorSource(mCursor);
        mMenuActions = CurrentMenuActions();
    }
    GameGlobals(const GameGlobals&) = delete;
    GameGlobals& operator=(const GameGlobals&) = delete;

    void Restore() const {
        std::error_code error;
        std::filesystem::current_path(mWorkingFolder, error);
        // The state the game keeps inside its files, through the resets it offers.
        ResetFrameDriver();
        ResetPlatformMessages();
        ClearExtensionStringOverride();
        SetMessageBoxHandler(mMessageBoxes);
        SetClockSource(mClock);
        SetGlProcLookup(mGlLookup);
        SetUrlOpener(mUrlOpener);
        SetPlatformTrace(mTrace);
        SetCursorSource(mCursor);
        SetMenuActions(mMenuActions);
        FreeRunModels();
        for (const std::function<void()>& restore : mRestores) restore();
        for (ParticleEmitter* emitters : {gExhaustFireEmitters, gDustEmitters, gExhaustSmokeEmitters})
            for (int slot = 0; slot < CAR_EFFECT_SLOTS; ++slot) Renew(emitters[slot]);
        Renew(gMenuMusic);
        Renew(gRaceMusic);
        // Names of a context that is gone: the pixel copy is freed, the name forgotten.
        for (size_t i = 0; i < mTgaTextures.size(); ++i) {
            Texture& texture = gTgaTextures[i];
            texture.Release(false);
            texture.glName = mTgaTextures[i].glName;
            texture.width = mTgaTextures[i].width;
            texture.height = mTgaTextures[i].height;
            texture.components = mTgaTextures[i].components;
        }
    }

private:
    struct TextureValues {
        GLuint glName;
        int width, height, components;
    };
    static TextureValues TextureFields(const Texture& texture) {
        return {texture.glName, texture.width, texture.height, texture.components};
    }

    static std::set<MeshModel*> RunModels() {
        std::set<MeshModel*> models = {gGarageModel, gGarageLampModel};
        for (const CarModelPair& pair : gCarModels) models.insert({pair.body, pair.wheel});
        models.erase(nullptr);
        return models;
    }
    // Each model once (a test may put one model in several places), and none of those at the start.
    void FreeRunModels() const {
        for (MeshModel* model : RunModels())
            if (!mStartModels.count(model)) delete model;
    }
    template <typename T>
    static void Renew(T& object) {
        object.~T();
        new (&object) T();
    }
    template <typename T>
    void KeepOne(T& global) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Plain data, tables of it included: the bytes.
            std::vector<unsigned char> bytes(sizeof(T));
            std::memcpy(bytes.data(), &global, sizeof(T));
            mRestores.push_back([&global, bytes]() { std::memcpy(&global, bytes.data(), sizeof(T)); });
        } else if constexpr (std::is_array_v<T>) {
            for (auto& element : global) KeepOne(element);
        } else {
            static_assert(std::is_copy_assignable_v<T>, "kept by value");
            mRestores.push_back([&global, value = global]() { global = value; });
        }
    }
    template <typename... T>
    void Keep(T&... globals) {
        (KeepOne(globals), ...);
    }

    std::filesystem::path mWorkingFolder;
    std::set<MeshModel*> mStartModels;
    std::vector<std::function<void()>> mRestores;
    std::vector<TextureValues> mTgaTextures;
    MessageBoxHandler mMessageBoxes = nullptr;
    ClockSource mClock = nullptr;
    GlProcLookup mGlLookup = nullptr;
    UrlOpener mUrlOpener = nullptr;
    PlatformTrace mTrace = nullptr;
    CursorSource mCursor = nullptr;
    MenuActions mMenuActions{};
};

}  // namespace test_support
