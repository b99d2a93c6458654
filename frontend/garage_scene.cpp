// The garage scene behind the menus.
#include "frontend/garage_scene.h"

#include "frontend/data_files.h"
#include "graphics/renderer.h"
#include "platform/gl.h"

void DrawGarageScene() {
    int width = 800, height = 600;
    ResolutionSize(gResolutionIndex, &width, &height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gSceneTexture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, width, height, 0);
}
