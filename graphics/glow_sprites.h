// The glow-sprite pass over the table of a model's triangle centres: the nearest sprites around the
// player's car, drawn mask then light, the table sorted now and then. Nothing in the running game
// draws it.
#pragma once

constexpr int GLOW_SPRITES_DRAWN = 300;             // the last entries of the table: the nearest after a sort
constexpr float GLOW_SPRITE_DRAW_DISTANCE = 600.0f; // across the ground from the player's car
constexpr float GLOW_SPRITE_SIZE[3] = {10.2f, 11.9f, 10.2f};
constexpr int GLOW_SPRITE_SORT_FRAME = 4;   // the pass sorts the table when its counter reads this
constexpr int GLOW_SPRITE_LAST_FRAME = 20;  // and the counter restarts past this

// Every valid entry's distance across the ground (x-z) from the player's car, then the table in
// order of that distance, farthest first. Does nothing while the player's car has no body.
void SortGlowSprites();
// Sorts on the counter's sort frame, then draws each of the last 300 valid entries nearer than 600
// to the player's car as a glow sprite facing gCameraEye, with depth writes, lighting and culling
// off; puts them back on, blending off, and counts the call.
void DrawGlowSprites();
