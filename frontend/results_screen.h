// The results screen after the finish: the career rules once, the place, and the way back to the menus.
#pragma once

constexpr float RESULTS_SCORING_DELAY = 1.0f;  // seconds after the finish
constexpr float RESULTS_RETURN_DELAY = 10.0f;

extern bool gNewCarOpened;  // the results print the new-car notice; cleared by the race start

// Every race frame after the player has finished: scores a career race once when the timer passes one
// second, prints the place from then on, and when it passes ten seconds ends the race and returns to the
// garage (career) or the main menu (fast racing) with the click sound and the buttons sliding in.
void ShowResultsScreen();
