// Pictures of the race's head-up display and countdown. The display draws a mask with
// (GL_ZERO, GL_ONE_MINUS_SRC_COLOR), so a bright mask takes the picture away under it and black keeps
// it, then adds its light with (GL_ONE, GL_ONE), so black in a light adds nothing; the turn arrow, the
// waypoint marker and the count images are added alone, tinted by the display; the nitro gauge is
// blended by its alpha.
#pragma once

#include <string>

#include "tools/gen_textures_draw.h"

// Rev counter, 256 x 256 over a 200 x 200 quad: the dark disc and the bezel, then ticks, figures,
// the red zone and the plate under the speed readout. The needle turns 35 degrees per 1000 rpm
// clockwise from 152.5 degrees left of straight up at idle.
Canvas DialMask();
Canvas DialLight(const FontFace& font);
// Needle, 32 x 128 over a 22 x 110 quad whose pivot stands 6 units above its lower edge.
Canvas NeedleMask();
Canvas NeedleLight();
// Turn arrow pointing up, white with a soft halo; the display tints and turns it.
Canvas TurnArrow();
// The waypoint marker: a round glow with a bright ring, the same seen at any turn, since the
// billboard lays the picture on a diamond.
Canvas WaypointGlow();
// Top strip, 512 x 64 over the overlay's top 64 rows: dark panels behind the lap and place on the
// left and the clocks on the right, an orange edge below.
Canvas StripMask();
Canvas StripLight();
// A count or the start image: the text glowing in its colour on black.
Canvas CountImage(const FontFace& font, const std::string& text, int width, int height, Colour colour);
// Nitro gauge, 256 x 256 RGBA over a 200 x 200 quad: a frame with a clear tube, and the fill that
// shows through it from the bottom.
Canvas NitroFrame(const FontFace& font);
Canvas NitroFill();

// The nitro tube in texture pixels, rows from the top.
constexpr float NITRO_TUBE_X0 = 64, NITRO_TUBE_X1 = 100, NITRO_TUBE_TOP = 24, NITRO_TUBE_BOTTOM = 232;
