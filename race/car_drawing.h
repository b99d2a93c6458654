// The cars' paint reflection: a small wide view rendered into gReflectionTexture once per frame.
#pragma once

// In a race (race true) the view from the player's car toward the viewer, mirrored; in the menus the
// garage swinging with the menu clock. Draws into the back buffer's lower-left 256x256 corner and
// restores the view of the current screen.
void RenderReflectionTexture(bool race);
