// The head-up display over the finished race frame (the post-processed picture, rev counter, turn
// arrow, top strip, nitro gauge, texts and standings) and the marker over the player's next waypoint.
#pragma once

#include "physics/ne_math.h"

// Rev counter: the needle turns 0.035 degrees per rpm above idle, at most 243 degrees.
constexpr float NEEDLE_IDLE_RPM = 1000.0f;
constexpr float NEEDLE_DEGREES_PER_RPM = 0.035f;
constexpr float NEEDLE_MAX_ANGLE = 243.0f;
constexpr float NEEDLE_IDLE_TURN = 152.5f;  // degrees counter-clockwise from straight up at idle

// Turn arrow.
constexpr float ARROW_MAX_OFF_DEGREES = 35.0f;   // heading this far off the path hides the arrow
constexpr float ARROW_SHARP_TURN = 0.785f;       // radians: a sharper turn makes the arrow throb
constexpr float ARROW_RED_PER_RADIAN = 0.637f;
constexpr float ARROW_FADE_DISTANCE_SQ = 30000.0f;  // squared distance at which the arrow has faded out
constexpr float ARROW_FADE_RATE = 0.0000333f;
constexpr float ARROW_HALF_SIZE = 40.0f;
constexpr float ARROW_MAX_ROTATION = 90.0f;
constexpr float RADIANS_TO_DEGREES_HUD = 57.296f;

constexpr float MARKER_PULSE_RATE = 1.5f;  // per frame step
constexpr float MARKER_DEPTH = 4.0f;       // the marker floats this far below its waypoint

constexpr float DRIFT_TEXT_MIN_SCORE = 0.05f;
constexpr float DRIFT_GREEN_SCORE = 25.0f;
constexpr float DRIFT_RED_SCORE = 50.0f;
constexpr float SPEEDOMETER_KMH = 8.5f;  // km/h per unit of the kit's speed

extern float gMarkerPulse;  // the marker's and the turn arrow's pulse clock; never reset

// The needle's angle a in degrees for an engine speed: 0 at idle and below, 243 at most.
float NeedleAngle(float rpm);

// How the turn arrow is drawn for the player's car this frame.
struct TurnArrow {
    bool visible;
    float turn;        // radians from the path into the next waypoint to the path after it, + left
    float fade;        // 1 at the waypoint, 0 about 173 units away, negative beyond
    float offDegrees;  // the car's heading against the path into the next waypoint
    float colour[4];
    float rotation;    // degrees about the screen's z, -90..90
    float halfSize;    // of the square quad; 41 without the throb
};

// The arrow for a car at position with velocity heading for waypoint next of the current ring, at
// pulse clock pulse. Hidden without waypoints, for a next waypoint outside the ring, heading 35
// degrees or more off the path, and while the race is starting or finished.
TurnArrow TurnArrowFor(const neV3& position, const neV3& velocity, int next, float pulse);

// Share of the nitro gauge filled for a nitro reserve: nitro / 100, at most 1.
float NitroFill(float nitro);

// In the 3D scene with the chase camera's view: advances the pulse clock and draws the yellow glow
// 4 units below the player's next waypoint (not while starting or finished, nor without a valid
// waypoint). Leaves depth writes and culling on, blending off, the colour the marker's yellow.
void DrawWaypointMarker();

// Over the post-processed frame (2D texturing on, blending off): puts the picture back, draws the
// display and ranks the cars into gStandings. Leaves blending off, the depth test on, the
// projection as it was and the modelview the identity.
void DrawRaceHud();

// The display's texts: speed, drift, lap, the three clocks; then the place, in printing order.
void PrintRaceTexts();
void PrintPlaceText();
