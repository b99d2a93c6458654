// Pictures of the race scene: the night sky box, the lamp glow and the exhaust and dust sprites.
#pragma once

#include "tools/gen_textures_draw.h"

// Sky-box faces as the game's sky box maps them, face 1..5 = z0, z1, top, x0, x1: every texel shows
// the sky in the direction of its point on the box, seen from the track, so the faces meet without seams.
Canvas SkyBoxFace(int face, int size);
// Where a texel of a face lies on the game's sky box, in world units (s, t in 0..1, t upwards).
void SkyBoxPoint(int face, float s, float t, float* x, float* y, float* z);
// Soft radial light, black at its border, for the additive lamp glows.
Canvas LampGlow(int size);
// Smoke and dust: a soft grey puff whose shape is in the alpha.
Canvas SmokePuff(int size);
// Exhaust flame: white-hot core through orange to red, shape in the alpha, for additive drawing.
Canvas FlamePuff(int size);
