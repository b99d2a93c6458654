// The older car pass: for each race car, the stencil shadow of its body shape from the sun in
// place of its models. Nothing in the running game draws it.
#pragma once

constexpr float LEGACY_SHADOW_DROP = 1.1f;   // the shadow mesh hangs this far below the body origin
constexpr float LEGACY_SHADOW_SCALE = 0.6f;  // and is drawn at this size

// After the 3D scene of a race frame, with the camera on the modelview: each car with a body whose
// model is a body shape with a shadow mesh (0..4) darkens its shadow volume from gSunPosition;
// other models draw nothing. The sun is taken through the inverse of the modelview found on entry.
void DrawCarsLegacy();
