// A clear of the bottom-left corner of the back buffer alone, for passes that draw only there.
#pragma once

// Clears colour and depth in (0, 0, width, height) and leaves the scissor state as it was. Under
// a caller's own scissor test it clears as glClear does, cut as the caller cuts it.
void ClearBottomLeftCorner(int width, int height);
