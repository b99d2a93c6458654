// What a drawing hands to OpenGL, caught in feedback mode: polygons with window-space corners,
// colours and texture coordinates.
#pragma once

#include <vector>

#include "platform/gl.h"

namespace test_gl {

struct FeedbackVertex {
    float x, y, z;     // window coordinates
    float colour[4];
    float s, t;
};

using FeedbackPolygon = std::vector<FeedbackVertex>;

// Runs draw in feedback mode; the polygons in the order OpenGL produced them (a quad may come as
// one polygon or as two triangles, depending on the driver).
template <typename Draw>
std::vector<FeedbackPolygon> CapturePolygons(Draw draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    const int stride = 3 + 4 + 4;  // position, colour, texture coordinate (s, t, r, q)
    for (GLint i = 0; i >= 0 && i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) break;  // the tested drawers make polygons only
        const int count = static_cast<int>(buffer[i++]);
        FeedbackPolygon polygon;
        for (int v = 0; v < count; ++v, i += stride) {
            const float* p = &buffer[i];
            polygon.push_back({p[0], p[1], p[2], {p[3], p[4], p[5], p[6]}, p[7], p[8]});
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

}  // namespace test_gl
