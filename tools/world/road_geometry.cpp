// Strips along the loop, patches on the road and plain boxes.
#include "tools/world/road_geometry.h"

#include <algorithm>

namespace {

// RIGHT is the negated left vector, so side normals turn with the road from frame to frame. UP
// leaves the switch for the shared return, which also gives the function a value on every path.
Vec3 FacingNormal(const RoadFrame& frame, Facing facing) {
    switch (facing) {
        case Facing::LEFT: return frame.Left();
        case Facing::RIGHT: return frame.Left() * -1.0f;
        case Facing::UP: break;
    }
    return frame.Up();
}

}  // namespace

// Needs a count of at least 1, since the closing frame is copied from the first. Copying it rather
// than asking the road for a frame at its full length keeps rounding from opening a gap at the
// seam; only s differs.
RoadSamples SampleRoad(const Road& road, int count) {
    RoadSamples samples;
    samples.frames.reserve(static_cast<size_t>(count) + 1);
    for (int k = 0; k < count; ++k) samples.frames.push_back(road.Frame(road.Length() * static_cast<float>(k) / count));
    RoadFrame last = samples.frames.front();
    last.s = road.Length();
    samples.frames.push_back(last);
    return samples;
}

// Each piece is divided by itself, so samples fall exactly where a straight meets an arc. Road
// pieces must exist, because the first frame is reused to close the loop.
RoadSamples SampleRoadAdaptive(const Road& road, float straightStep, float curveStep) {
    RoadSamples samples;
    for (const RoadPiece& piece : road.Pieces()) {
        const float step = piece.curvature == 0.0f ? straightStep : curveStep;
        // Rounding up keeps the spacing at or under the step: a straight of 50 with a step of 20
        // gets 3 samples 16.7 apart. The minimum of 1 keeps a very short piece's start in the
        // list.
        const int count = std::max(1, static_cast<int>(std::ceil(piece.length / step)));
        // The piece's own end is left out because the next piece begins there; adding both would
        // make a strip quad of no length.
        for (int k = 0; k < count; ++k)
            samples.frames.push_back(road.Frame(piece.startS + piece.length * static_cast<float>(k) / count));
    }
    RoadFrame last = samples.frames.front();
    last.s = road.Length();
    samples.frames.push_back(last);
    return samples;
}

// A length of 100 and a step of 30 give 3 samples, 33.3 apart, so the spacing may exceed the step.
// Below 3 samples the loop would enclose no area.
int SampleCount(const Road& road, float step) {
    return std::max(3, static_cast<int>(std::lround(road.Length() / step)));
}

Vec3 CrossPosition(const RoadFrame& frame, const CrossPoint& point, float groundY) {
    // On a road 22 wide, halfWidths 1 with offset 1.2 gives 12.2 to the left, and -1 with -1.2
    // mirrors it to the right.
    const float lateral = point.halfWidths * frame.width * 0.5f + point.offset;
    Vec3 p = frame.Point(lateral, point.rise);
    // Only the height is replaced, so the point still follows the road in plan while its foot
    // stays level.
    if (point.onGround) p.y = groundY;
    return p;
}

void AddStrip(MeshBuilder& mesh, int group, const RoadSamples& samples, const CrossPoint& from,
              const CrossPoint& to, const StripStyle& style, float groundY) {
    const float length = samples.frames.back().s;
    // A whole number of repeats makes the picture meet itself at the seam. A length of 1000 with
    // vRepeat 24 gives 41.7, rounded to 42, so t runs from 0 to 42.
    const float repeats = std::max(1.0f, std::round(length / style.vRepeat));
    const float vScale = repeats / length;
    for (int k = 0; k < samples.Count(); ++k) {
        const RoadFrame& a = samples.frames[static_cast<size_t>(k)];
        const RoadFrame& b = samples.frames[static_cast<size_t>(k) + 1];
        MeshCorner corners[4];
        // Corners go from and to at the nearer frame, then to and from at the farther one; the
        // three arrays must keep this same order.
        const RoadFrame* frames[4] = {&a, &a, &b, &b};
        const CrossPoint* points[4] = {&from, &to, &to, &from};
        const float us[4] = {style.u0, style.u1, style.u1, style.u0};
        for (int c = 0; c < 4; ++c) {
            corners[c].position = CrossPosition(*frames[c], *points[c], groundY);
            corners[c].normal = FacingNormal(*frames[c], style.facing);
            corners[c].s = us[c];
            corners[c].t = frames[c]->s * vScale;
        }
        mesh.Quad(group, corners[0], corners[1], corners[2], corners[3]);
    }
}

void AddRoadPatch(MeshBuilder& mesh, int group, const Road& road, float s0, float s1, float lateral0,
                  float lateral1, float lift, float u0, float v0, float u1, float v1) {
    // Pieces of at most 2 units let the patch follow bends and slopes: a patch 3 long becomes two
    // quads of 1.5. The minimum of 1 covers a patch of no length.
    const int steps = std::max(1, static_cast<int>(std::ceil((s1 - s0) / 2.0f)));
    for (int k = 0; k < steps; ++k) {
        // One piece's fb is the next one's fa, so neighbouring quads share their edge and the
        // texture runs on without a jump.
        const float fa = static_cast<float>(k) / steps, fb = static_cast<float>(k + 1) / steps;
        const RoadFrame a = road.Frame(s0 + (s1 - s0) * fa), b = road.Frame(s0 + (s1 - s0) * fb);
        MeshCorner corners[4];
        corners[0].position = a.Point(lateral0, lift);
        corners[1].position = a.Point(lateral1, lift);
        corners[2].position = b.Point(lateral1, lift);
        corners[3].position = b.Point(lateral0, lift);
        const float vs[4] = {v0 + (v1 - v0) * fa, v0 + (v1 - v0) * fa, v0 + (v1 - v0) * fb, v0 + (v1 - v0) * fb};
        const float us[4] = {u0, u1, u1, u0};
        for (int c = 0; c < 4; ++c) {
            corners[c].normal = (c < 2 ? a : b).Up();
            corners[c].s = us[c];
            corners[c].t = vs[c];
        }
        mesh.Quad(group, corners[0], corners[1], corners[2], corners[3]);
    }
}

void AddBox(MeshBuilder& mesh, int group, Vec3 centre, Vec3 axisX, Vec3 axisY, Vec3 axisZ, Vec3 halfSize,
            float u0, float v0, float u1, float v1) {
    const Vec3 axes[3] = {axisX * halfSize.x, axisY * halfSize.y, axisZ * halfSize.z};
    // Each face: its outward axis and the two axes spanning it.
    for (int face = 0; face < 6; ++face) {
        // Faces 0 and 1 are the two ends of axis X, 2 and 3 of Y, 4 and 5 of Z, the even one on
        // the positive side.
        const int a = face / 2;
        const float sign = (face % 2 == 0) ? 1.0f : -1.0f;
        const Vec3 out = axes[a] * sign;
        const Vec3 p = axes[(a + 1) % 3], q = axes[(a + 2) % 3];
        const Vec3 faceCentre = centre + out;
        // The axes already carry the half sizes, so the normal must be brought back to unit
        // length; a half size of zero would leave it no direction.
        const Vec3 normal = Normalized(out);
        MeshCorner corners[4];
        const float ps[4] = {-1, 1, 1, -1}, qs[4] = {-1, -1, 1, 1};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int c = 0; c < 4; ++c) {
            corners[c].position = faceCentre + p * ps[c] + q * qs[c];
            corners[c].normal = normal;
            corners[c].s = us[c];
            corners[c].t = vs[c];
        }
        mesh.Quad(group, corners[0], corners[1], corners[2], corners[3]);
    }
}
