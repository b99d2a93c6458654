// The drawn track of the running race as display lists of short runs of triangles, each with its box.
#include "race/track_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/mesh_model.h"
#include "platform/gl.h"
#include "race/race_start.h"

namespace {

constexpr int RUN_TRIANGLES = 128;  // triangles per compiled run: small enough for boxes to cull well
constexpr float BOX_MARGIN = 0.01f;   // world units a box grows by, so rounding never culls an edge

// A run of consecutive triangles of one group, in the order the model sends them.
struct TrackRun {
    int group;
    GLuint list;
    float low[3], high[3];  // the box around its corners, grown by the margin
};

std::vector<TrackRun> sRuns;                // in drawing order, the runs of each group together
GLuint sFirstList = 0;                      // 0 while nothing is compiled
GLsizei sListCount = 0;
const MeshModel* sCompiledModel = nullptr;  // the model the lists were compiled from

TrackRun BoxedRun(const MeshModel& model, int group, int first, int count) {
    TrackRun run{group, 0, {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    const ModelGroup& g = model.groups[group];
    for (int i = first; i < first + count; ++i) {
        const ModelTriangle& triangle = model.triangles[g.triangleIndices[i]];
        for (int corner : triangle.vertexIndices) {
            const float* p = model.vertices[corner].position;
            for (int axis = 0; axis < 3; ++axis) {
                run.low[axis] = std::min(run.low[axis], p[axis]);
                run.high[axis] = std::max(run.high[axis], p[axis]);
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const float grow = BOX_MARGIN + 1e-4f * std::max(std::abs(run.low[axis]), std::abs(run.high[axis]));
        run.low[axis] -= grow;
        run.high[axis] += grow;
    }
    return run;
}

// The six planes of the view volume in the space of the current modelview matrix, as rows of
// projection x modelview: a point p is inside plane k when planes[k] . (p, 1) >= 0.
void ViewPlanes(double planes[6][4]) {
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    double clip[4][4];  // clip[row][column]
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(projection[k * 4 + row]) * double(modelview[column * 4 + k]);
            clip[row][column] = sum;
        }
    for (int axis = 0; axis < 3; ++axis)
        for (int column = 0; column < 4; ++column) {
            planes[2 * axis][column] = clip[3][column] + clip[axis][column];
            planes[2 * axis + 1][column] = clip[3][column] - clip[axis][column];
        }
}

// Whether the box lies wholly outside one plane of the view volume: then clipping would leave
// nothing of its triangles, and leaving them out draws the same picture.
bool OutsideView(const TrackRun& run, const double planes[6][4]) {
    for (int k = 0; k < 6; ++k) {
        const double* plane = planes[k];
        // The corner farthest along the plane's normal.
        double distance = plane[3];
        for (int axis = 0; axis < 3; ++axis)
            distance += plane[axis] * (plane[axis] >= 0.0 ? run.high[axis] : run.low[axis]);
        if (distance < 0.0) return true;
    }
    return false;
}

void DrawCompiledTrack() {
    // What MeshModel::Draw(false) does, with the runs the view cannot show left out.
    glDisable(GL_CULL_FACE);
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    double planes[6][4];
    ViewPlanes(planes);
    size_t next = 0;
    for (int g = 0; g < gTrackModel->numGroups; ++g) {
        // Every group binds its texture, one without triangles too, as the model's drawing does.
        gTrackModel->SetGroupTexture(g);
        for (; next < sRuns.size() && sRuns[next].group == g; ++next)
            if (!OutsideView(sRuns[next], planes)) glCallList(sRuns[next].list);
    }
    if (textured) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
}

bool TrackIsCompiled() { return sFirstList != 0 && sCompiledModel == gTrackModel; }

}  // namespace

void CompileTrackDrawing() {
    ReleaseTrackDrawing();
    if (!gTrackModel) return;
    const MeshModel& model = *gTrackModel;
    std::vector<TrackRun> runs;
    for (int g = 0; g < model.numGroups; ++g)
        for (int first = 0; first < model.groups[g].numTriangles; first += RUN_TRIANGLES)
            runs.push_back(BoxedRun(model, g, first, std::min(RUN_TRIANGLES, model.groups[g].numTriangles - first)));
    if (runs.empty()) return;
    const GLuint firstList = glGenLists(static_cast<GLsizei>(runs.size()));
    if (firstList == 0) return;
    // Each run's triangles from where the previous run of its group ended.
    int group = -1, sent = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        TrackRun& run = runs[r];
        if (run.group != group) {
            group = run.group;
            sent = 0;
        }
        const int count = std::min(RUN_TRIANGLES, model.groups[group].numTriangles - sent);
        run.list = firstList + static_cast<GLuint>(r);
        glNewList(run.list, GL_COMPILE);
        model.SendGroupTriangles(group, sent, count);
        glEndList();
        sent += count;
    }
    sRuns = std::move(runs);
    sFirstList = firstList;
    sListCount = static_cast<GLsizei>(sRuns.size());
    sCompiledModel = gTrackModel;
}

void DrawTrackModel() {
    if (!gTrackModel) return;
    if (!TrackIsCompiled()) gTrackModel->Draw(false);
    else DrawCompiledTrack();
}

void ReleaseTrackDrawing() {
    if (sFirstList != 0) glDeleteLists(sFirstList, sListCount);
    sFirstList = 0;
    sListCount = 0;
    sRuns.clear();
    sCompiledModel = nullptr;
}
