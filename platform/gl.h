// OpenGL and GLU headers for the game's drawing code.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>
