// Whole races without a window on the real kit and the real drivers: a track's collision model and
// waypoints, the four cars on its grid, the countdown, then race steps as the race frame runs them,
// each car driven by the computer driver or the player's car by scripted keys, with what a race
// must never do watched at every step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"
#include "frontend/window_proc.h"
#include "graphics/math.h"
#include "graphics/mesh_model.h"
#include "race/car.h"
#include "race/car_assets.h"
#include "race/computer_driver.h"
#include "race/player_control.h"
#include "race/race_state.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/waypoints.h"
#include "tests/terrain_fixture.h"
#include "tests/test_support.h"

namespace headless_race {

constexpr int FIRST_TRACK = 1;
constexpr int LAST_TRACK = 15;
constexpr float COUNTDOWN_SECONDS = 6.0f;  // the cars are held until the countdown passes this

constexpr const char* TEST_TRACK_FILE = VELLRUN_BASE_DIR "/maps/test/map.ms3d";
constexpr int TEST_TRACK_GRID = 1;  // the test track lies under the first track's grid

inline std::string TrackFile(int track, const char* file) {
    return std::string(VELLRUN_BASE_DIR) + "/maps/" + std::to_string(track) + "/" + file;
}

// The generated tracks with a collision model and a waypoint ring.
inline std::vector<int> GeneratedTracks() {
    std::vector<int> tracks;
    for (int track = FIRST_TRACK; track <= LAST_TRACK; ++track)
        if (std::filesystem::exists(TrackFile(track, "map.ms3d")) &&
            std::filesystem::exists(TrackFile(track, "points/level.ai")))
            tracks.push_back(track);
    return tracks;
}

// Horizontal distance from (x, z) to the closed polyline through the waypoints.
inline float DistanceToRing(float x, float z) {
    float nearest = 1e30f;
    for (int i = 0; i < gWaypointCount; ++i) {
        const Waypoint& a = gWaypoints[i];
        const Waypoint& b = gWaypoints[NextWaypointIndex(i)];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float lengthSquared = dx * dx + dz * dz;
        float t = lengthSquared > 0.0f ? ((x - a.x) * dx + (z - a.z) * dz) / lengthSquared : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = a.x + t * dx - x, ez = a.z + t * dz - z;
        nearest = std::min(nearest, std::sqrt(ex * ex + ez * ez));
    }
    return nearest;
}

// What the scripted player remembers: how long its car has stood, and how much of a back-out is left.
struct ScriptedPlayer {
    float stillSeconds = 0.0f;
    float reverseSeconds = 0.0f;
};
inline ScriptedPlayer gScriptedPlayer;

// One race world on a track, with the globals a race sets; everything is put back when it goes.
class RaceWorld {
public:
    RaceWorld() {
        std::memcpy(savedWaypoints, gWaypoints, sizeof gWaypoints);
        std::memset(gKeys, 0, sizeof gKeys);
        gScriptedPlayer = ScriptedPlayer();
        gSoundOn = false;
        gCareerScoringPending = false;
        gSelectedCar = 0;
        gCarPower = 0.5f;  // the first car's rating, as a fast race gives it
    }
    ~RaceWorld() {
        DestroyRaceWorld();
        std::memcpy(gWaypoints, savedWaypoints, sizeof gWaypoints);
        std::memset(gKeys, 0, sizeof gKeys);
        gScriptedPlayer = ScriptedPlayer();
    }
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    // A generated track: its collision model and its ring read by the game's own loaders.
    bool LoadTrack(int track) {
        if (!model.Load(TrackFile(track, "map.ms3d").c_str())) return false;
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(std::string(VELLRUN_BASE_DIR) + "/..");  // the loader's relative path
        const bool ring = LoadWaypoints(track);
        std::filesystem::current_path(home);
        return ring && Start(track);
    }
    // A collision model file and a ring given in memory.
    bool LoadModelAndRing(const std::string& modelFile, const std::vector<neV3>& ring, int gridTrack) {
        if (!model.Load(modelFile.c_str()) || ring.empty() || static_cast<int>(ring.size()) > MAX_WAYPOINTS)
            return false;
        for (size_t i = 0; i < ring.size(); ++i)
            gWaypoints[i] = {ring[i].x, ring[i].y, ring[i].z, 0.0f, static_cast<int32_t>(i)};
        gWaypointCount = static_cast<int>(ring.size());
        return Start(gridTrack);
    }

    // A terrain built in the test and a ring given in memory; the model stays empty.
    bool LoadTerrainAndRing(TerrainFixture& terrain, const std::vector<neV3>& ring, int gridTrack) {
        if (ring.empty() || static_cast<int>(ring.size()) > MAX_WAYPOINTS) return false;
        for (size_t i = 0; i < ring.size(); ++i)
            gWaypoints[i] = {ring[i].x, ring[i].y, ring[i].z, 0.0f, static_cast<int32_t>(i)};
        gWaypointCount = static_cast<int>(ring.size());
        if (!Start(gridTrack)) return false;
        const neTriangleMesh mesh = terrain.Mesh();
        gSimulator->SetTerrainMesh(&mesh);
        for (const neV3& vertex : terrain.vertices) groundY = std::min(groundY, vertex.y);
        return gSimulator->GetTerrainTriangleCount() > 0;
    }

    float GroundY() const { return groundY; }

    Ms3dModel model;

private:
    bool Start(int track) {
        gTrackCollisionModel = &model;
        gFastRaceTrack = track;
        groundY = 1e30f;
        for (int i = 0; i < model.numVertices; ++i) groundY = std::min(groundY, model.vertices[i].position[1]);
        if (!SetUpRace(track)) return false;
        gRaceLaps = RACE_LAPS;
        gRaceStarting = true;
        gRaceFinished = false;
        return true;
    }

    float groundY = 0.0f;
    test_support::KeepRaceGlobals keepRace;
    test_support::KeepGlobals<float, int, int> keep{gCarPower, gRaceLaps, gWaypointCount};
    Waypoint savedWaypoints[MAX_WAYPOINTS];
};

// Takes a car off the road: its body leaves the world, and its driver does nothing without one.
inline void RemoveCar(int slot) {
    Car& car = gCars[slot];
    if (!car.body || !gSimulator) return;
    gSimulator->FreeRigidBody(car.body);
    car.body = nullptr;
}

// What one car did in a race.
struct CarRecord {
    bool finished = false;
    double finishSeconds = 0;   // race time of the pass that ended its last lap
    int lapsAtFinish = 0;       // the lap counter then
    int progressAtFinish = 0;
    double longestStill = 0;    // longest run below the stuck speed while racing
    float farthestOffRing = 0;  // horizontal distance from the waypoint polyline
    bool leftTheRoad = false;   // the road test said no at some step
    neV3 whereItLeft = {0, 0, 0, 0};
    float lowest = 1e30f;       // lowest height of the body's centre
    int unsticks = 0;
    int laps = 0;               // the lap counter when the race ended
};

struct RaceRecord {
    CarRecord cars[RACE_CAR_COUNT];
    double seconds = 0;  // race time after the countdown
    long steps = 0;

    double WinnerSeconds() const {
        double best = 1e30;
        for (const CarRecord& car : cars)
            if (car.finished) best = std::min(best, car.finishSeconds);
        return best;
    }
    // Every car from the slot given on has finished.
    bool FinishedFrom(int slot) const {
        return std::all_of(std::begin(cars) + slot, std::end(cars), [](const CarRecord& car) { return car.finished; });
    }
};

// How the player's slot is driven.
enum class PlayerSlot {
    COMPUTER,  // by the computer driver like the others
    SCRIPTED,  // by keys: the throttle held, steering toward the car's next waypoint, backing out when stuck
};

constexpr float SCRIPT_STUCK_SECONDS = 2.0f;  // standing this long with UP held, it backs out
constexpr float SCRIPT_REVERSE_SECONDS = 1.5f;

// The scripted player's keys: UP, and LEFT or RIGHT while the wheel is short of an angle that grows
// with the heading error toward the car's next waypoint, as a player eases the arrows. Stuck against
// a wall it backs out as a player does: DOWN to a stand, let go, DOWN again for reverse, the wheel
// turned the other way so that the nose swings toward the waypoint.
inline void ScriptPlayerKeys() {
    std::memset(gKeys, 0, sizeof gKeys);
    const Car& car = gCars[0];
    if (gWaypointCount <= 0 || !car.body) {
        gKeys[VK_UP] = 1;
        return;
    }
    const Waypoint& next = gWaypoints[car.nextWaypoint];
    const neV3 p = car.body->GetPos();
    const neV3 toNext = neV3::Make(next.x - p.x, 0.0f, next.z - p.z);
    const float error = static_cast<float>(SignedYawAngle(car.body->GetTransform().rot[0], toNext));
    float wanted = std::clamp(error, -STEER_LIMIT, STEER_LIMIT);
    ScriptedPlayer& script = gScriptedPlayer;
    const float dt = 0.01f * gFrameStep;
    if (script.reverseSeconds > 0.0f) {
        script.reverseSeconds -= dt;
        // Let go once the brake has stopped the car, so that the next DOWN engages reverse.
        if (car.reverseEngaged || !car.brakeHeld) gKeys[VK_DOWN] = 1;
        wanted = error > 0.0f ? -STEER_LIMIT : STEER_LIMIT;
    } else {
        gKeys[VK_UP] = 1;
        const bool racing = !gRaceStarting && !gRaceFinished;
        script.stillSeconds = racing && VectorLength(car.body->GetVelocity()) < 1.0f ? script.stillSeconds + dt : 0.0f;
        if (script.stillSeconds > SCRIPT_STUCK_SECONDS) {
            script.stillSeconds = 0.0f;
            script.reverseSeconds = SCRIPT_REVERSE_SECONDS;
        }
    }
    if (car.steer < wanted - STEER_RATE) gKeys[VK_LEFT] = 1;
    else if (car.steer > wanted + STEER_RATE) gKeys[VK_RIGHT] = 1;
}

// One race step as the race frame runs it: the display's ranking, the clocks, the drivers, the world.
inline void RaceStep(PlayerSlot player) {
    RankStandings();
    if (player == PlayerSlot::SCRIPTED) {
        ScriptPlayerKeys();
        UpdateRace();
        return;
    }
    if (!gRaceStarting && !gRaceFinished) {
        AdvanceRaceClock(gRaceTime, gFrameStep);
        AdvanceRaceClock(gLapTime, gFrameStep);
    }
    for (Car& car : gCars) car.UpdateAI(gFrameStep);
    StepRaceWorld();
}

// Whether a car's centre at (x, z) lies on the road.
using RoadTest = std::function<bool(float x, float z)>;

// Runs the countdown and then race steps until every car from slot `until` on has done `laps` laps
// (the computer driver's lap counter reads laps + 1 then: the first pass of waypoint 0 starts lap 1)
// or the time runs out. With a road test, every step records what the cars do.
inline RaceRecord RunRace(float frameStep, PlayerSlot player, int laps, double maxSeconds,
                          const RoadTest& onRoad = nullptr, int until = 0) {
    const bool watch = static_cast<bool>(onRoad);
    RaceRecord record;
    gFrameStep = frameStep;
    float countdown = 0.0f;
    double still[RACE_CAR_COUNT] = {0, 0, 0, 0};
    float heights[RACE_CAR_COUNT];
    for (int i = 0; i < RACE_CAR_COUNT; ++i) heights[i] = gCars[i].body ? gCars[i].body->GetPos().y : 0.0f;
    while (record.seconds < maxSeconds) {
        RaceStep(player);
        ++record.steps;
        if (gRaceStarting) {
            countdown += 0.01f * frameStep;
            if (countdown > COUNTDOWN_SECONDS) gRaceStarting = false;
            continue;
        }
        record.seconds += 0.01 * frameStep;
        for (int i = 0; i < RACE_CAR_COUNT; ++i) {
            const Car& car = gCars[i];
            CarRecord& out = record.cars[i];
            if (out.finished) continue;
            // The player's count stops at the race's laps and finishes the race instead.
            const bool playerDone = player == PlayerSlot::SCRIPTED && i == 0 && gRaceFinished;
            if (car.lap >= laps + 1 || playerDone) {
                out.finished = true;
                out.finishSeconds = record.seconds;
                out.lapsAtFinish = car.lap;
                out.progressAtFinish = car.progress;
            }
            if (!watch) continue;
            const neV3 p = car.body->GetPos();
            const float speed = VectorLength(car.body->GetVelocity());
            still[i] = speed < AI_STUCK_SPEED ? still[i] + 0.01 * frameStep : 0.0;
            out.longestStill = std::max(out.longestStill, still[i]);
            out.farthestOffRing = std::max(out.farthestOffRing, DistanceToRing(p.x, p.z));
            if (!out.leftTheRoad && !onRoad(p.x, p.z)) {
                out.leftTheRoad = true;
                out.whereItLeft = p;
            }
            out.lowest = std::min(out.lowest, p.y);
            if (p.y > heights[i] + 1.5f) ++out.unsticks;  // Car::Unstick lifts by 2 at once
            heights[i] = p.y;
        }
        for (int i = 0; i < RACE_CAR_COUNT; ++i) record.cars[i].laps = gCars[i].lap;
        if (record.FinishedFrom(until)) break;
        if (player == PlayerSlot::SCRIPTED && record.cars[0].finished) break;
    }
    return record;
}

// The plain test track: a walled loop 70 wide round an island, the first track's grid on its
// start straight. Its centre line, a rectangle with corners of radius 50, as a ring 28 apart that
// starts just ahead of the middle of the grid row.
inline std::vector<neV3> TestTrackRing() {
    constexpr float X0 = -225, X1 = 125, Z0 = 130, Z1 = 410, R = 50, Y = -6.2f;
    struct Piece {
        bool arc;
        float ax, az, bx, bz;  // a line from a to b; an arc about centre a from angle bx to bz
    };
    const float quarter = 1.5707963f;
    const Piece pieces[] = {
        {false, -120, Z0, X1 - R, Z0},         {true, X1 - R, Z0 + R, -quarter, 0},
        {false, X1, Z0 + R, X1, Z1 - R},       {true, X1 - R, Z1 - R, 0, quarter},
        {false, X1 - R, Z1, X0 + R, Z1},       {true, X0 + R, Z1 - R, quarter, 2 * quarter},
        {false, X0, Z1 - R, X0, Z0 + R},       {true, X0 + R, Z0 + R, 2 * quarter, 3 * quarter},
        {false, X0 + R, Z0, -120, Z0},
    };
    std::vector<neV3> dense;
    for (const Piece& piece : pieces)
        for (int k = 0; k < 200; ++k) {
            const float t = k / 200.0f;
            if (piece.arc) {
                const float angle = piece.bx + (piece.bz - piece.bx) * t;
                dense.push_back(neV3::Make(piece.ax + R * std::cos(angle), Y, piece.az + R * std::sin(angle)));
            } else {
                dense.push_back(neV3::Make(piece.ax + (piece.bx - piece.ax) * t, Y, piece.az + (piece.bz - piece.az) * t));
            }
        }
    std::vector<neV3> ring = {dense[0]};
    float along = 0;
    for (size_t i = 1; i < dense.size(); ++i) {
        along += (dense[i] - dense[i - 1]).Length();
        if (along >= 28.0f) {
            ring.push_back(dense[i]);
            along = 0;
        }
    }
    return ring;
}

// The test track's road: inside its outer walls and outside the island.
inline bool OnTestTrackRoad(float x, float z) {
    const bool insideOuter = x > -260 && x < 160 && z > 95 && z < 445;
    const bool onIsland = x > -190 && x < 90 && z > 165 && z < 375;
    return insideOuter && !onIsland;
}

// m:ss.hh of a race time in seconds.
inline std::string Clock(double seconds) {
    const int hundredths = static_cast<int>(std::lround(seconds * 100.0));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

}  // namespace headless_race
