// The drawn track of the running race as a display list.
#include "race/track_drawing.h"

#include "graphics/mesh_model.h"
#include "platform/gl.h"
#include "race/race_start.h"

namespace {

GLuint sTrackList = 0;                    // 0 while nothing is compiled
const MeshModel* sCompiledModel = nullptr;  // the model the list was compiled from

}  // namespace

void CompileTrackDrawing() {
    ReleaseTrackDrawing();
    if (!gTrackModel) return;
    const GLuint list = glGenLists(1);
    if (list == 0) return;
    // The model's drawing ends by putting 2D texturing back as it found it; compiled with texturing
    // on, the list ends with it on, and each call puts back the caller's state after the list.
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glNewList(list, GL_COMPILE);
    gTrackModel->Draw(false);
    glEndList();
    if (!textured) glDisable(GL_TEXTURE_2D);
    sTrackList = list;
    sCompiledModel = gTrackModel;
}

void DrawTrackModel() {
    if (!gTrackModel) return;
    if (sTrackList == 0 || sCompiledModel != gTrackModel) {
        gTrackModel->Draw(false);
        return;
    }
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glCallList(sTrackList);
    if (!textured) glDisable(GL_TEXTURE_2D);
}

void ReleaseTrackDrawing() {
    if (sTrackList != 0) glDeleteLists(sTrackList, 1);
    sTrackList = 0;
    sCompiledModel = nullptr;
}
