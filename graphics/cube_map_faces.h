// Renders the six faces of the environment cube map around a point: the track and the sky box
// seen along each axis, turned with the player's car. Nothing in the running game calls it.
#pragma once

constexpr int CUBE_FACE_VIEW_X = 64;  // the faces are drawn into and copied from this window square
constexpr int CUBE_FACE_VIEW_Y = 64;
constexpr double CUBE_FACE_NEAR = 1.05;
constexpr double CUBE_FACE_FAR = 300.0;
constexpr float DEGREES_PER_RADIAN = 57.2958f;

// Each face of gEnvironmentCubeMap from (x, y, z): gTrackCollisionModel lit, then the sky box unlit
// and unfogged, turned back by the player car's orientation, copied from the window's square at
// (64, 64). Needs a window of at least 320 x 320. Ends with 2D texturing off and ResizeView(800, 600).
void RenderCubeMapFaces(float x, float y, float z);
