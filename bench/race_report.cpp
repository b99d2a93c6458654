// How the computer drivers race on every generated track, without a window, on the real kit and
// drivers: at frame steps 1 and 3, one computer car alone on the road for four laps (its reverse
// escapes, Unsticks, time below speed 1, mean and top speed), then a full race with the scripted
// player in slot 0, run on past the player's finish until every car has done four laps.
//   build/bench/vellrun_race_report            every generated track
//   build/bench/vellrun_race_report 1 7        only these tracks
//   build/bench/vellrun_race_report trace 1 3  car 1 alone on track 1 at frame step 3, a line per step
// Speeds are the kit's, in world units per simulated second; times are race seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/headless_race.h"

namespace {

using headless_race::PlayerSlot;
using headless_race::RaceWorld;
using headless_race::RemoveCar;

constexpr double MAX_ALONE_SECONDS = 900.0;
constexpr double MAX_RACE_SECONDS = 1200.0;
constexpr float SLOW_SPEED = 1.0f;
constexpr int ALONE_SLOT = 1;
const float FRAME_STEPS[] = {1.0f, 3.0f};

// The countdown as the race runs it; the cars are held until it passes.
void RunCountdown(PlayerSlot player) {
    float countdown = 0.0f;
    while (gRaceStarting) {
        headless_race::RaceStep(player);
        countdown += 0.01f * gFrameStep;
        if (countdown > headless_race::COUNTDOWN_SECONDS) gRaceStarting = false;
    }
}

bool LapsDone(const Car& car) { return car.lap >= RACE_LAPS + 1; }  // the first pass starts lap 1

struct AloneRecord {
    bool finished = false;
    double seconds = 0;
    int escapes = 0;
    int unsticks = 0;
    double slowSeconds = 0;
    double speedTime = 0;  // speed integrated over race time
    float top = 0;
    double Mean() const { return seconds > 0 ? speedTime / seconds : 0.0; }
};

AloneRecord RaceAlone(int track, float frameStep) {
    AloneRecord record;
    RaceWorld world;
    if (!world.LoadTrack(track)) return record;
    for (int slot = 0; slot < RACE_CAR_COUNT; ++slot)
        if (slot != ALONE_SLOT) RemoveCar(slot);
    gFrameStep = frameStep;
    RunCountdown(PlayerSlot::COMPUTER);
    Car& car = gCars[ALONE_SLOT];
    bool wasReversing = car.aiReversing;
    float height = car.body->GetPos().y;
    while (record.seconds < MAX_ALONE_SECONDS && !LapsDone(car)) {
        headless_race::RaceStep(PlayerSlot::COMPUTER);
        const double dt = 0.01 * frameStep;
        record.seconds += dt;
        const float speed = VectorLength(car.body->GetVelocity());
        record.speedTime += speed * dt;
        record.top = std::max(record.top, speed);
        if (speed < SLOW_SPEED) record.slowSeconds += dt;
        if (car.aiReversing && !wasReversing) ++record.escapes;
        wasReversing = car.aiReversing;
        const float y = car.body->GetPos().y;
        if (y > height + 1.5f) ++record.unsticks;  // Car::Unstick lifts by 2 at once
        height = y;
    }
    record.finished = LapsDone(car);
    return record;
}

struct FieldRecord {
    double finish[RACE_CAR_COUNT] = {0, 0, 0, 0};  // 0: not done in time
    double FastestComputer() const {
        double best = 0;
        for (int slot = 1; slot < RACE_CAR_COUNT; ++slot)
            if (finish[slot] > 0 && (best == 0 || finish[slot] < best)) best = finish[slot];
        return best;
    }
};

// The scripted player and three computer cars. At the player's finish its car leaves the road and
// the race goes on, so that the others race their four laps instead of rolling out.
FieldRecord RaceField(int track, float frameStep) {
    FieldRecord record;
    RaceWorld world;
    if (!world.LoadTrack(track)) return record;
    gFrameStep = frameStep;
    RunCountdown(PlayerSlot::SCRIPTED);
    double seconds = 0;
    auto allDone = [&record]() {
        return std::all_of(std::begin(record.finish), std::end(record.finish), [](double t) { return t > 0; });
    };
    while (seconds < MAX_RACE_SECONDS && !allDone()) {
        headless_race::RaceStep(PlayerSlot::SCRIPTED);
        seconds += 0.01 * frameStep;
        if (gRaceFinished && record.finish[0] == 0) {
            record.finish[0] = seconds;
            RemoveCar(0);
            gRaceFinished = false;
        }
        for (int slot = 1; slot < RACE_CAR_COUNT; ++slot)
            if (record.finish[slot] == 0 && LapsDone(gCars[slot])) record.finish[slot] = seconds;
    }
    if (record.finish[0] == 0 && gCars[0].body) {
        const neV3 p = gCars[0].body->GetPos();
        std::printf("track %d, frame step %.0f: the scripted player is on lap %d before waypoint %d at (%.1f, %.1f), "
                    "speed %.2f\n",
                    track, frameStep, gCars[0].lap, gCars[0].nextWaypoint, p.x, p.z,
                    VectorLength(gCars[0].body->GetVelocity()));
    }
    return record;
}

std::string Time(double seconds) { return seconds > 0 ? headless_race::Clock(seconds) : std::string("  -   "); }

void Report(const std::vector<int>& tracks) {
    std::printf("track step | alone: escapes unsticks below1_s  mean   top  mean/top  4 laps   | race: player  "
                "car1     car2     car3     fastest/player\n");
    int misses = 0;
    for (int track : tracks)
        for (float step : FRAME_STEPS) {
            const AloneRecord alone = RaceAlone(track, step);
            const FieldRecord field = RaceField(track, step);
            const double ratio = alone.top > 0 ? alone.Mean() / alone.top : 0.0;
            const double fastest = field.FastestComputer();
            const double versus = field.finish[0] > 0 && fastest > 0 ? fastest / field.finish[0] : 0.0;
            const bool met = alone.finished && alone.escapes == 0 && alone.unsticks == 0 && ratio >= 0.85 &&
                             versus >= 0.8 && versus <= 1.1;
            if (!met) ++misses;
            std::printf("%5d %4.0f | %14d %8d %8.1f %6.2f %5.2f %8.3f  %-8s | %-8s %-8s %-8s %-8s %6.3f %s\n", track,
                        step, alone.escapes, alone.unsticks, alone.slowSeconds, alone.Mean(), alone.top, ratio,
                        alone.finished ? Time(alone.seconds).c_str() : "DNF", Time(field.finish[0]).c_str(),
                        Time(field.finish[1]).c_str(), Time(field.finish[2]).c_str(), Time(field.finish[3]).c_str(),
                        versus, met ? "" : "  <- off target");
            std::fflush(stdout);
        }
    std::printf("%d of %zu rows off target (no escape or Unstick alone, mean >= 0.85 of top, fastest computer car "
                "0.8-1.1 of the player)\n",
                misses, tracks.size() * 2);
}

// How many of a car's grounded wheels slide across at 1 or more, where the tyre force stops growing,
// measured as the car step measures it.
int SlidingWheels(Car& car) {
    int sliding = 0;
    const neT3 transform = car.body->GetTransform();
    car.body->BeginIterateSensor();
    int wheel = 0;
    for (neSensor* sensor = car.body->GetNextSensor(); sensor && wheel < WHEEL_COUNT;
         sensor = car.body->GetNextSensor(), ++wheel) {
        if (sensor->GetDetectDepth() == 0.0f) continue;
        const neV3 normal = sensor->GetDetectNormal();
        const neV3 rolling = wheel < 2 ? car.frontWheelHeading : transform.rot.M[0];
        neV3 slide = car.body->GetVelocityAtPoint(sensor->GetDetectContactPoint() - transform.pos);
        slide = slide - normal * slide.Dot(normal);
        slide = slide - rolling * slide.Dot(rolling);
        if (slide.Length() >= 1.0f) ++sliding;
    }
    return sliding;
}

// Car 1 alone: per race step its speed, its heading error to the target as the driver measures it,
// the wheel, the yaw rate (simulated radians per simulated second), the angle between its heading
// and its travel, how many wheels slide, the distance off the waypoint line and whether it is
// backing out.
void Trace(int track, float frameStep, double seconds) {
    RaceWorld world;
    if (!world.LoadTrack(track)) {
        std::fprintf(stderr, "track %d does not load\n", track);
        return;
    }
    for (int slot = 0; slot < RACE_CAR_COUNT; ++slot)
        if (slot != ALONE_SLOT) RemoveCar(slot);
    gFrameStep = frameStep;
    RunCountdown(PlayerSlot::COMPUTER);
    Car& car = gCars[ALONE_SLOT];
    std::printf("t speed err steer yaw_rate slip_angle sliding off_line reversing target lap\n");
    for (double t = 0; t < seconds && !LapsDone(car); t += 0.01 * frameStep) {
        const neV3 p = car.body->GetPos();
        const neV3 v = car.body->GetVelocity();
        const Waypoint& target = gWaypoints[car.aiTargetWaypoint];
        const neV3 toTarget = neV3::Make(target.x - p.x, 0.0f, target.z - p.z).Normalize();
        const double err = SignedYawAngle(neV3(v).Normalize(), toTarget);
        std::printf("%.2f %.2f %.3f %.3f %.3f %.3f %d %.2f %d %d %d\n", t, VectorLength(v), err, car.steer,
                    car.body->GetAngularVelocity().y, SignedYawAngle(car.body->GetTransform().rot.M[0], v),
                    SlidingWheels(car), headless_race::DistanceToRing(p.x, p.z), car.aiReversing ? 1 : 0,
                    car.aiTargetWaypoint, car.lap);
        headless_race::RaceStep(PlayerSlot::COMPUTER);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "trace") {
        const int track = args.size() > 1 ? std::atoi(args[1].c_str()) : 1;
        const float step = args.size() > 2 ? static_cast<float>(std::atof(args[2].c_str())) : 1.0f;
        const double seconds = args.size() > 3 ? std::atof(args[3].c_str()) : 400.0;
        Trace(track, step, seconds);
        return 0;
    }
    std::vector<int> tracks;
    for (const std::string& arg : args) tracks.push_back(std::atoi(arg.c_str()));
    if (tracks.empty()) tracks = headless_race::GeneratedTracks();
    if (tracks.empty()) {
        std::fprintf(stderr, "no generated tracks under %s\n", VELLRUN_BASE_DIR);
        return 1;
    }
    Report(tracks);
    return 0;
}
