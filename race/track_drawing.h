// The drawn track of the running race, compiled once at the race start into display lists of short
// runs of triangles: the same groups, textures and triangles in the same order as
// MeshModel::Draw(false) sends them, without a call per corner in every frame, and without the
// runs that lie wholly outside the view (the track is drawn twice a frame, for the reflection and
// for the scene, and most of it is out of sight each time).
#pragma once

// Compiles gTrackModel; called by the race start once the model has its textures. Without a
// current GL context nothing is compiled and the track is drawn as the model draws itself.
void CompileTrackDrawing();
// Draws gTrackModel as MeshModel::Draw(false) does, in the current projection and modelview: face
// culling off afterwards, 2D texturing as it was before, the last group's texture bound.
void DrawTrackModel();
// Frees the compiled track; called before the track model goes at the race end.
void ReleaseTrackDrawing();
