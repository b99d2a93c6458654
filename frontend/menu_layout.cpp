// The 800x600 menu space: button boxes and the cursor.
#include "frontend/menu_layout.h"

#include "app/window.h"
#include "frontend/data_files.h"

// Brings the mouse and the buttons into one fixed 800x600 space, so hit tests need not know the
// resolution. ReadMenuCursor converts the pointer through ClientToMenu and stores it, and CursorIn
// compares that stored point with boxes built from column or row numbers. Here y grows downward,
// opposite to the projection the menus are drawn in.
int gMenuCursorX = 0;
int gMenuCursorY = 0;

namespace {

constexpr int BOTTOM_ROW_TOP = 541, BOTTOM_ROW_BOTTOM = 599;
constexpr int TOP_ROW_TOP = 1, TOP_ROW_BOTTOM = 53;
constexpr int OPTION_ROW_LEFT = 231, OPTION_ROW_RIGHT = 549;
constexpr int OPTION_ROW_TOPS[OPTION_ROW_COUNT] = {131, 181, 231, 331, 381};
constexpr int OPTION_ROW_HEIGHT = 28;  // bottom minus top

constexpr MenuBox NO_BOX = {1, 1, 0, 0};  // holds no point

MenuBox ColumnBox(int column, int top, int bottom) {
    if (column < 1 || column > MENU_COLUMN_COUNT) return NO_BOX;
    const int left = MENU_COLUMN_X[column - 1];
    // Column 1 starts at 10 and is 148 wide, so its box runs from 11 to 157.
    return {left + 1, top, left + MENU_BUTTON_WIDTH - 1, bottom};
}

}  // namespace

MenuBox BottomButtonBox(int column) { return ColumnBox(column, BOTTOM_ROW_TOP, BOTTOM_ROW_BOTTOM); }

MenuBox TopButtonBox(int column) { return ColumnBox(column, TOP_ROW_TOP, TOP_ROW_BOTTOM); }

MenuBox OptionRowBox(int row) {
    if (row < 1 || row > OPTION_ROW_COUNT) return NO_BOX;
    const int top = OPTION_ROW_TOPS[row - 1];
    return {OPTION_ROW_LEFT, top, OPTION_ROW_RIGHT, top + OPTION_ROW_HEIGHT};
}

bool CursorIn(const MenuBox& box) {
    return gMenuCursorX >= box.left && gMenuCursorX <= box.right && gMenuCursorY >= box.top &&
           gMenuCursorY <= box.bottom;
}

float MenuCursorScale(int resolutionIndex) {
    int width = MENU_WIDTH, height = MENU_HEIGHT;
    ResolutionSize(resolutionIndex, &width, &height);  // an index outside 0..2 keeps the menu's own size
    // One factor serves both axes because all three modes are 4:3.
    return static_cast<float>(MENU_WIDTH) / static_cast<float>(width);
}

POINT ClientToMenu(POINT client, int resolutionIndex) {
    const float scale = MenuCursorScale(resolutionIndex);
    POINT menu;
    // At 1024x768 the last client pixel (1023, 767) scales to about (799.2, 599.2) and truncates
    // to (799, 599), still inside the bottom row's limit.
    menu.x = static_cast<LONG>(static_cast<float>(client.x) * scale);
    menu.y = static_cast<LONG>(static_cast<float>(client.y) * scale);
    return menu;
}

void ReadMenuCursor() {
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    // Screen coordinates are the client's only in full screen; a window has its own origin and border.
    ScreenToClient(gWindow, &cursor);
    const POINT menu = ClientToMenu(cursor, gResolutionIndex);
    gMenuCursorX = static_cast<int>(menu.x);
    gMenuCursorY = static_cast<int>(menu.y);
}
