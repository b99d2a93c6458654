// The drivers' test bench: the four cars' bodies in a world without gravity or terrain, whose
// velocities, places and headings the test sets and which only the drivers touch (the world is never
// advanced); the sixteen effects on a loopback device; a small waypoint ring; and every global the
// drivers read or write, put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstring>

#include "app/frame.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/window_proc.h"
#include "graphics/particles.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/computer_driver.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/waypoints.h"
#include "tests/audio_loopback.h"
#include "tests/test_support.h"

namespace driver_test {

inline neV3 V(float x, float y, float z) { return neV3::Make(x, y, z); }

// Where slot i's body stands unless a test moves it: far from each other and from the ring.
inline neV3 HomeOf(int slot) { return V(0.0f, 0.0f, 1000.0f + 100.0f * slot); }

// The ring of the bench: three waypoints 100 apart along +x, far from the cars' homes.
constexpr int RING_SIZE = 3;
inline neV3 RingPoint(int index) { return V(100.0f * index, 0.0f, -500.0f); }

inline float SourceFloat(ALuint source, ALenum what) {
    float value = -1.0f;
    alGetSourcef(source, what, &value);
    return value;
}

inline bool Playing(const SoundEffect& effect) { return audio_test::SourceState(effect.source) == AL_PLAYING; }

class DriverBench : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < RACE_CAR_COUNT; ++i) savedCars[i] = gCars[i];
        std::memcpy(savedWaypoints, gWaypoints, sizeof gWaypoints);
        std::memcpy(savedStandings, gStandings, sizeof gStandings);
        std::memset(gKeys, 0, sizeof gKeys);

        ASSERT_TRUE(device.Ready());
        LoadSoundEffects();  // the generated effects; the tests run in the build folder
        gSoundOn = true;
        gFrameStep = 1.0f;
        gCarPower = 0.6f;
        gRaceStarting = gRaceFinished = false;
        gRaceLaps = RACE_LAPS;
        gLapTime = gBestLapTime = gRaceTime = {0, 0, 0.0f};
        gPlayerPlace = 4;
        gThrottleBlend = gPlayerSkid = gPlayerDriftMeter = gDriftScore = gAiSkid = 0.0f;

        gWaypointCount = RING_SIZE;
        for (int i = 0; i < RING_SIZE; ++i) {
            const neV3 p = RingPoint(i);
            gWaypoints[i] = {p.x, p.y, p.z, 0.0f, i};
        }

        const neV3 none = V(0, 0, 0);
        sim = neSimulator::CreateSimulator(RaceSimulatorSizeInfo(), nullptr, &none);
        ASSERT_NE(sim, nullptr);
        for (int i = 0; i < RACE_CAR_COUNT; ++i) {
            Car& car = gCars[i];
            car = Car();
            car.slot = i;
            ASSERT_TRUE(car.CreateBody(sim, HomeOf(i)));
            car.startRotation = car.body->GetRotationM3();
            car.lastRearGrip = 1.0f;  // full grip: no squeal, no drift unless a test says so
        }
    }

    void TearDown() override {
        neSimulator::DestroySimulator(sim);
        for (SoundEffect* effect : {&gNitroSound, &gGearSound, &gWaypointSound, &gSkidSound, &gWindSound}) effect->Stop();
        StopRaceSounds();
        ReleaseSoundEffects();
        for (int i = 0; i < RACE_CAR_COUNT; ++i) gCars[i] = savedCars[i];
        std::memcpy(gWaypoints, savedWaypoints, sizeof gWaypoints);
        std::memcpy(gStandings, savedStandings, sizeof gStandings);
        std::memset(gKeys, 0, sizeof gKeys);
    }

    // Holds exactly the keys given.
    static void Hold(std::initializer_list<int> keys) {
        std::memset(gKeys, 0, sizeof gKeys);
        for (int key : keys) gKeys[key] = 1;
    }
    // The car faces +x (identity rotation) and moves with the velocity given.
    static void Move(Car& car, neV3 velocity) {
        neM3 identity;
        identity.SetIdentity();
        car.body->SetRotation(identity);
        car.body->SetVelocity(velocity);
        car.body->SetAngularMomentum(V(0, 0, 0));
    }
    static void Place(Car& car, neV3 position) { car.body->SetPos(position); }

    audio_test::LoopbackDevice device;
    neSimulator* sim = nullptr;

private:
    Car savedCars[RACE_CAR_COUNT];
    Waypoint savedWaypoints[MAX_WAYPOINTS];
    test_support::KeepCarEmitterSettings keepEmitters;
    StandingEntry savedStandings[RACE_CAR_COUNT];
    test_support::KeepGlobals<bool, float, float, bool, bool, int, int, RaceClock, RaceClock, RaceClock, int> keepRace{
        gSoundOn, gFrameStep, gCarPower, gRaceStarting, gRaceFinished, gRaceLaps, gWaypointCount, gLapTime,
        gBestLapTime, gRaceTime, gPlayerPlace};
    test_support::KeepGlobals<float, float, float, float, float, float, float> keepDrivers{
        gThrottleBlend, gPlayerSkid, gPlayerDriftMeter, gDriftScore, gAiSkid, gPlayerSpeed, gSpeedometer};
};

}  // namespace driver_test
