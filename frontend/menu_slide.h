// The slide-in of the menu buttons after every change of screen.
#pragma once

constexpr int MENU_SLIDE_ENTRIES = 10;
constexpr float MENU_SLIDE_RATE = 0.07f;     // of the remaining distance per unit of the frame step
constexpr float MENU_SLIDE_MIN_STEP = 0.05f;

// Offsets from each button's place: bottom entries 0..4 move the bottom-row columns 1..5, top entries
// 0..3 the top-row buttons in drawing order. The right and left arrays are animated and drawn nowhere.
extern float gBottomButtonSlide[MENU_SLIDE_ENTRIES];
extern float gTopButtonSlide[MENU_SLIDE_ENTRIES];
extern float gRightButtonSlide[MENU_SLIDE_ENTRIES];
extern float gLeftButtonSlide[MENU_SLIDE_ENTRIES];

// Reseeds the C runtime's random numbers with the time (later random cars, tracks and music follow
// from it) and puts every button 500..2299 units off its place: top ones above, bottom ones below.
void RandomizeMenuSlideOffsets();
// One menu frame of easing toward the places; the buttons land exactly on them.
void AnimateMenuSlideOffsets();
// One entry's frame: 7% of what is left times the frame step, at least 0.05; a positive offset below
// the floor, or a negative one above 0, lands on 0.
float SlideTowardPlace(float offset, float frameStep, bool fromAbove, float floor);
