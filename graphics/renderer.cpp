// OpenGL set-up: fixed state, extensions, textures, fonts, render targets and shader programs.
#include "graphics/renderer.h"

#include "app/frame.h"

bool InitRenderer() {
    StartFrameTimer();
    return true;
}
