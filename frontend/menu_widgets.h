// The pieces the menu screens are drawn from: buttons, rating bars, row markers and full-screen masks,
// each drawn at the current origin of the 800x600 overlay (y from the bottom).
#pragma once

// Pictures of the menus, by gTextures entry.
constexpr int MENU_BUTTON_MASK_TEXTURE = 12;
constexpr int MENU_CURSOR_TEXTURE = 14;
constexpr int MENU_MASK_TEXTURE = 15;              // main menu, quit question, career menu, pause
constexpr int MENU_TEXT_MASK_TEXTURE = 16;         // information, options
constexpr int MENU_BUTTON_FACE_TEXTURE = 17;
constexpr int MENU_TUNING_MASK_TEXTURE = 18;
constexpr int MENU_GARAGE_MASK_TEXTURE = 19;
constexpr int MENU_CHOICE_MASK_TEXTURE = 20;
constexpr int MENU_LOGO_MASK_TEXTURE = 21;
constexpr int MENU_LOGO_FACE_TEXTURE = 22;
constexpr int MENU_ROW_MARKER_MASK_TEXTURE = 31;
constexpr int MENU_ROW_MARKER_FACE_TEXTURE = 32;
constexpr int MENU_STAT_BAR_TEXTURE = 33;

constexpr float STAT_BAR_ZERO_RATING = 0.4f;  // a rating of 0.4 or less shows no bar
constexpr float STAT_BAR_LENGTH_PER_RATING = 600.0f;
constexpr float STAT_BAR_TEXTURE_PER_RATING = 1.65f;
constexpr float STAT_BAR_HEIGHT = 10.0f;

// A bottom-row button covering x 0..148, y -15..59; hovered, it pulses about its bottom centre.
void DrawMenuButton(bool hover);
// A top-row button covering x 0..148, y -59..15; hovered, it pulses about its top centre.
void DrawMenuButtonTop(bool hover);
// A small button x -50..50, y -10..10 about the origin. No screen uses it.
void DrawMenuButtonSmall(bool hover);
// Two markers beside an option row. No screen uses them.
void DrawRowMarkers(int row);
// A rating bar from the origin: (rating - 0.4) x 600 long, 10 high.
void DrawStatBar(float rating);
// The bar's length for a rating: 0 up to 0.4, 360 at 1.0.
float StatBarLength(float rating);
// A picture darkening what lies under it through its mask, then adding its face's light.
void DrawMaskedPicture(int mask, int face, float x0, float y0, float x1, float y1);
// One picture over the whole overlay multiplying what is drawn under it.
void DrawScreenMask(int texture);
