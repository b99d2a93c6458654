// The garage behind the menus: the selected car standing in the lit garage, seen from a swinging camera.
#pragma once

// Once per menu frame, first thing: draws the view, copies it into gSceneTexture and leaves its
// blurred copy in gPostTexture for the menus to paint as their backdrop.
void DrawGarageScene();
