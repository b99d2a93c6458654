// Rays against a loaded model's triangles, kept in plan cells: where a probe meets the model first.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/mesh_model.h"

// Copies a model's triangles once, sorts them into square cells over the x-z plane, and answers
// ray queries from those cells alone. The constructor does the building; afterwards the model is
// no longer needed and queries change nothing. Cast is the one search, and Down hands it a
// vertical ray. Filling and searching go through the same Column, Row and Index, so a triangle is
// looked up by the same rule that stored it.
struct ProbeVec {
    float x, y, z;
};

// Where hit is false the other fields keep their zeros, so read hit before distance: 0 is also a
// valid distance.
struct ProbeHit {
    bool hit = false;
    float distance = 0.0f;  // along the ray, in units of its direction's length
    ProbeVec point{0, 0, 0};
    ProbeVec normal{0, 0, 0};  // unit, facing against the ray
};

class ModelProbe {
public:
    explicit ModelProbe(const MeshModel& model, float cell = 8.0f) : mCell(cell) {
        for (int i = 0; i < model.numTriangles; ++i) {
            Tri t;
            for (int k = 0; k < 3; ++k) {
                const float* p = model.vertices[model.triangles[i].vertexIndices[k]].position;
                t.p[k] = {p[0], p[1], p[2]};
            }
            mTriangles.push_back(t);
        }
        mMinX = mMinZ = 1e9f;
        float maxX = -1e9f, maxZ = -1e9f;
        for (const Tri& t : mTriangles)
            for (const ProbeVec& p : t.p) {
                mMinX = std::min(mMinX, p.x);
                mMinZ = std::min(mMinZ, p.z);
                maxX = std::max(maxX, p.x);
                maxZ = std::max(maxZ, p.z);
            }
        // The extra column holds the far edge: a span of exactly 16 with cells of 8 gives 3
        // columns, and a vertex at the greatest x falls in column 2.
        mColumns = static_cast<int>((maxX - mMinX) / mCell) + 1;
        mRows = static_cast<int>((maxZ - mMinZ) / mCell) + 1;
        mCells.assign(static_cast<size_t>(mColumns) * mRows, {});
        for (size_t i = 0; i < mTriangles.size(); ++i) {
            const Tri& t = mTriangles[i];
            const float x0 = std::min({t.p[0].x, t.p[1].x, t.p[2].x}), x1 = std::max({t.p[0].x, t.p[1].x, t.p[2].x});
            const float z0 = std::min({t.p[0].z, t.p[1].z, t.p[2].z}), z1 = std::max({t.p[0].z, t.p[1].z, t.p[2].z});
            // A triangle is listed in the cells its bounding rectangle touches, even ones its own
            // shape misses. That costs spare tests but loses no contact.
            for (int cz = Row(z0); cz <= Row(z1); ++cz)
                for (int cx = Column(x0); cx <= Column(x1); ++cx) mCells[Index(cx, cz)].push_back(static_cast<int>(i));
        }
    }

    // The first triangle met going from origin along direction, no farther than maxDistance
    // (in units of direction's length).
    ProbeHit Cast(ProbeVec origin, ProbeVec direction, float maxDistance) const {
        ProbeHit best;
        const ProbeVec end = {origin.x + direction.x * maxDistance, origin.y + direction.y * maxDistance,
                              origin.z + direction.z * maxDistance};
        // The ray's plan rectangle picks the cells. A vertical ray needs one; a long diagonal one
        // visits the whole rectangle, not just the cells along its line.
        const int cx0 = Column(std::min(origin.x, end.x)), cx1 = Column(std::max(origin.x, end.x));
        const int cz0 = Row(std::min(origin.z, end.z)), cz1 = Row(std::max(origin.z, end.z));
        for (int cz = cz0; cz <= cz1; ++cz)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int index : mCells[Index(cx, cz)]) {
                    float t;
                    ProbeVec n;
                    if (!Intersect(mTriangles[static_cast<size_t>(index)], origin, direction, &t, &n)) continue;
                    // Cells are not visited in order of distance, so the search goes on after a
                    // hit and keeps the nearest. A triangle met again through another cell has an
                    // equal t and drops out here.
                    if (t < 0.0f || t > maxDistance || (best.hit && t >= best.distance)) continue;
                    best.hit = true;
                    best.distance = t;
                    best.point = {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t};
                    // A floor wound to face down gives n = (0, -1, 0); for a ray going down facing
                    // is 1, so the normal is turned to (0, 1, 0).
                    const float facing = n.x * direction.x + n.y * direction.y + n.z * direction.z;
                    best.normal = facing > 0.0f ? ProbeVec{-n.x, -n.y, -n.z} : n;
                }
        return best;
    }

    // Straight down from (x, fromY, z), at most depth.
    ProbeHit Down(float x, float fromY, float z, float depth = 1000.0f) const {
        // The direction has length 1, so distance is the plain drop: from y 10 to a floor at 3 it
        // is 7.
        return Cast({x, fromY, z}, {0.0f, -1.0f, 0.0f}, depth);
    }

private:
    struct Tri {
        ProbeVec p[3];
    };
    // Points outside the model's plan are clamped to the border cells, so the index stays in
    // range. With a minimum of -20 and cells of 8, x = -3 gives 17 / 8, column 2.
    int Column(float x) const { return std::clamp(static_cast<int>(std::floor((x - mMinX) / mCell)), 0, mColumns - 1); }
    int Row(float z) const { return std::clamp(static_cast<int>(std::floor((z - mMinZ) / mCell)), 0, mRows - 1); }
    size_t Index(int cx, int cz) const { return static_cast<size_t>(cz) * mColumns + cx; }

    // Moeller-Trumbore, both faces.
    static bool Intersect(const Tri& tri, ProbeVec o, ProbeVec d, float* t, ProbeVec* normal) {
        const ProbeVec e1 = Sub(tri.p[1], tri.p[0]), e2 = Sub(tri.p[2], tri.p[0]);
        const ProbeVec p = CrossOf(d, e2);
        const float det = DotOf(e1, p);
        // Near zero the ray runs along the triangle's plane or the triangle has next to no area;
        // leaving here avoids dividing by it.
        if (std::fabs(det) < 1e-9f) return false;
        const float inv = 1.0f / det;
        const ProbeVec s = Sub(o, tri.p[0]);
        const float u = DotOf(s, p) * inv;
        // The small slack lets a ray through an edge shared by two triangles hit instead of
        // slipping between them.
        if (u < -1e-5f || u > 1.0f + 1e-5f) return false;
        const ProbeVec q = CrossOf(s, e1);
        const float v = DotOf(d, q) * inv;
        if (v < -1e-5f || u + v > 1.0f + 1e-5f) return false;
        *t = DotOf(e2, q) * inv;
        // The winding decides which way this normal points, and t may be negative for a triangle
        // behind the origin; Cast settles both.
        ProbeVec n = CrossOf(e1, e2);
        const float length = std::sqrt(DotOf(n, n));
        *normal = {n.x / length, n.y / length, n.z / length};
        return true;
    }
    static ProbeVec Sub(ProbeVec a, ProbeVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static float DotOf(ProbeVec a, ProbeVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static ProbeVec CrossOf(ProbeVec a, ProbeVec b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    float mCell;
    float mMinX = 0, mMinZ = 0;
    int mColumns = 1, mRows = 1;
    std::vector<Tri> mTriangles;
    // Indices into mTriangles, one list per cell, stored row by row.
    std::vector<std::vector<int>> mCells;
};
