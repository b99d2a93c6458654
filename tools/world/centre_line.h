// A closed road from a corner polygon: the centre line in plan, its height and width along the way.
#pragma once

#include <string>
#include <vector>

#include "tools/world/world_math.h"

// A corner of the road polygon, rounded by an arc of the given radius tangent to both edges.
struct RoadCorner {
    Vec2 point;
    float radius = 100.0f;
};

// A raised-cosine hill (or, with a negative height, a dip) centred at an arc length.
struct RoadHill {
    float centre = 0.0f;      // arc length of the top
    float halfLength = 0.0f;  // the hill runs from centre - halfLength to centre + halfLength
    float height = 0.0f;
};

struct RoadPlan {
    // The closed polygon, in driving order. The edge from corners[0] to corners[1] holds origin.
    std::vector<RoadCorner> corners;
    Vec2 origin;                 // arc length 0: where the start grid stands
    float originHeight = 0.0f;   // road height around the origin and away from the hills
    std::vector<RoadHill> hills;
    float width = 20.0f;         // road width away from the start
    // Around the origin the road is straight, flat and widened to startWidth from startFrom to startTo
    // (arc lengths), easing back to width over startTaper on either side.
    float startWidth = 24.0f;
    float startFrom = -60.0f;
    float startTo = 100.0f;
    float startTaper = 120.0f;
};

// One point of the road: the centre at an arc length and the directions around it.
struct RoadFrame {
    float s = 0.0f;         // arc length from the origin, 0..length
    Vec3 centre;            // on the road surface
    Vec2 heading;           // unit, in plan
    Vec2 left;              // unit, the driver's left in plan
    float width = 0.0f;
    float curvature = 0.0f;  // 1 / radius, positive turning right
    float grade = 0.0f;      // height gained per unit of arc length

    // A point beside the centre, lateral units to the left (negative: right), rise above the road.
    Vec3 Point(float lateral, float rise) const {
        return {centre.x + left.x * lateral, centre.y + rise, centre.z + left.z * lateral};
    }
    Vec3 Tangent() const { return Normalized(Vec3{heading.x, grade, heading.z}); }
    Vec3 Left() const { return {left.x, 0.0f, left.z}; }
    Vec3 Up() const { return Normalized(Cross(Tangent(), Left())); }
};

// A straight or an arc of the laid-out centre line.
struct RoadPiece {
    Vec2 start;
    Vec2 heading;
    Vec2 centre;             // of an arc
    float length = 0.0f;
    float curvature = 0.0f;  // 0 on a straight
    float startS = 0.0f;
};

class Road {
public:
    // An empty road; Build fills it.
    Road() = default;
    // Lays out the plan; false with Problem() saying why when it cannot be driven as planned
    // (edges too short for their arcs, the origin off the first edge or inside an arc).
    bool Build(const RoadPlan& plan);
    const std::string& Problem() const { return mProblem; }

    float Length() const { return mLength; }
    const RoadPlan& PlanUsed() const { return mPlan; }
    // The frame at an arc length; any value is wrapped into the loop.
    RoadFrame Frame(float s) const;
    float Height(float s) const;
    float Grade(float s) const;
    float Width(float s) const;
    // Signed distance from a to b along the loop, in -length/2..length/2.
    float Wrap(float s) const;
    // Smallest radius of any arc of the plan.
    float SmallestRadius() const;
    // The straights and arcs in driving order, the first starting at the origin.
    const std::vector<RoadPiece>& Pieces() const { return mPieces; }
    // Lowest and highest road height.
    float LowestHeight() const;
    float HighestHeight() const;

private:
    void PlanAt(float s, Vec2* point, Vec2* heading, float* curvature) const;

    RoadPlan mPlan;
    std::vector<RoadPiece> mPieces;
    float mLength = 0.0f;
    std::string mProblem;
};

// Samples of a road kept in cells, for asking how near a point comes to the centre line.
class RoadProximity {
public:
    RoadProximity(const Road& road, float spacing);
    // Distance in plan from point to the centre line, leaving out the part whose arc length lies
    // within ignoreWithin of nearS along the loop (a negative ignoreWithin leaves out nothing).
    // searchRadius when the line comes no nearer than that.
    float Distance(Vec2 point, float nearS, float ignoreWithin, float searchRadius) const;

private:
    struct Sample {
        Vec2 point;
        float s;
    };
    const Road& mRoad;
    float mCell;
    float mSpacing;
    std::vector<Sample> mSamples;
    // A dense grid over the samples' bounds: cell k's samples are mIndex[mStart[k] .. mStart[k + 1]).
    float mMinX = 0.0f, mMinZ = 0.0f;
    int mColumns = 0, mRows = 0;
    std::vector<int> mStart;
    std::vector<int> mIndex;
};
