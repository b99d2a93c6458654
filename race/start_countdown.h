// The start countdown over the head-up display: "3", "2", "1" and the start image on the overlay
// timer, and the end of the starting freeze.
#pragma once

constexpr float COUNTDOWN_MAX_FRAME_STEP = 9.5f;  // a slower frame does not advance the countdown
constexpr float COUNTDOWN_RELEASE_TIME = 6.0f;    // past it the cars go and the clocks run
constexpr float COUNTDOWN_END_TIME = 10.0f;       // past it the timer is back at 0 and the countdown done
constexpr int COUNTDOWN_NO_IMAGE = -1;

// What the countdown shows at one moment: an entry of gTextures faded in by alpha, as an overlay
// quad (800 x 600, y up) of its size at its place.
struct CountdownImage {
    int texture;  // COUNTDOWN_NO_IMAGE between and after the images
    float alpha;
    float x, y;
    float width, height;
};

// The image at t seconds: each count fades in over its second (3 < t < 4, 4 < t < 5, 5 < t < 6),
// the start image fades in over 6 < t < 7 and out over 7 < t < 8; all centred on (400, 300).
CountdownImage CountdownImageAt(float t);
// The countdown's part of the race frame: until the player finishes, while the race is starting or
// the timer stands strictly between 0 and 10.
bool CountdownRuns();
// Draws the image of gOverlayTimer, then advances the timer, releases the cars past 6 s and sets the
// timer back to 0 past 10 s.
void DrawStartCountdown();
