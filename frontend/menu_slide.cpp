// The slide-in of the menu buttons.
#include "frontend/menu_slide.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/frame.h"

// Holds each button's distance from its resting place and shrinks it toward zero frame by frame. A
// change of screen scatters all four arrays at random far from zero, then one animation call per
// menu frame eases each entry through the same stateless step function, scaled by the shared frame
// step.
float gBottomButtonSlide[MENU_SLIDE_ENTRIES] = {};
float gTopButtonSlide[MENU_SLIDE_ENTRIES] = {};
float gRightButtonSlide[MENU_SLIDE_ENTRIES] = {};
float gLeftButtonSlide[MENU_SLIDE_ENTRIES] = {};

namespace {

constexpr float RIGHT_START = 1600.0f, LEFT_START = -1600.0f;
constexpr float TOP_START = 1400.0f, BOTTOM_START = -1400.0f;
constexpr int START_SPREAD = 1800;  // plus rand() % 1800 - 900
constexpr float TOP_LANDING = 1.0f;  // top buttons land once they are within a unit

void Fill(float* entries, float start) {
    // The random part runs from -900 to 899, less than any start distance, so entries keep the
    // sign of their start. Animate relies on this: an entry on the wrong side of zero would snap
    // to 0 in its first frame.
    for (int i = 0; i < MENU_SLIDE_ENTRIES; ++i)
        entries[i] = start + static_cast<float>(std::rand() % START_SPREAD - START_SPREAD / 2);
}

void Animate(float* entries, bool fromAbove, float floor) {
    for (int i = 0; i < MENU_SLIDE_ENTRIES; ++i)
        entries[i] = SlideTowardPlace(entries[i], gFrameStep, fromAbove, floor);
}

}  // namespace

float SlideTowardPlace(float offset, float frameStep, bool fromAbove, float floor) {
    float step = std::fabs(MENU_SLIDE_RATE * offset) * frameStep;
    // A purely proportional step would never arrive. At a frame step of 1, an offset of 1400 moves
    // 98 to 1302, and this minimum takes over below about 0.71.
    if (step < MENU_SLIDE_MIN_STEP) step = MENU_SLIDE_MIN_STEP;
    if (fromAbove) {
        if (offset > 0.0f) offset -= step;
        // Overshoot lands here too: with a frame step of 20 the step is 1.4 times the offset, the
        // result turns negative and becomes 0.
        if (offset < floor) offset = 0.0f;
    } else {
        if (offset < 0.0f) offset += step;
        if (offset > 0.0f) offset = 0.0f;
    }
    return offset;
}

void RandomizeMenuSlideOffsets() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Fill(gRightButtonSlide, RIGHT_START);
    Fill(gLeftButtonSlide, LEFT_START);
    Fill(gTopButtonSlide, TOP_START);
    Fill(gBottomButtonSlide, BOTTOM_START);
}

void AnimateMenuSlideOffsets() {
    Animate(gRightButtonSlide, true, 0.0f);
    Animate(gTopButtonSlide, true, TOP_LANDING);
    Animate(gLeftButtonSlide, false, 0.0f);
    Animate(gBottomButtonSlide, false, 0.0f);
}
