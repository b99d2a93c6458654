// The corner clear: a scissored glClear.
#include "graphics/corner_clear.h"

#include "platform/gl.h"

// Saves the scissor box, narrows it to the corner for one clear and then puts it back, because
// glClear ignores the viewport but obeys the scissor.
void ClearBottomLeftCorner(int width, int height) {
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glScissor(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}
