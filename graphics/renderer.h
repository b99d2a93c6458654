// OpenGL set-up: fixed state, extensions, textures, fonts, render targets and shader programs.
#pragma once

bool InitRenderer();
