// Lays a road polygon out as straights and arcs, and answers where the road runs at an arc length.
#include "tools/world/centre_line.h"

#include <algorithm>
#include <cstdio>

namespace {

// Distance from p to the segment a-b, in plan.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float lengthSq = Dot(ab, ab);
    // A zero-length segment has no direction to project on, so t falls back to 0 and the result is
    // the distance to a.
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return ::Length(p - (a + ab * t));
}

}  // namespace

// Rounds each corner into an arc, checks that everything fits, then lays lines and arcs once round
// the loop from the origin. On failure it returns false with the reason in mProblem. The hill
// check comes after laying, so that failure leaves the pieces in place.
bool Road::Build(const RoadPlan& plan) {
    mPlan = plan;
    mPieces.clear();
    mLength = 0.0f;
    mProblem.clear();
    char text[200];
    const size_t n = plan.corners.size();
    if (n < 3) {
        mProblem = "a road needs at least three corners";
        return false;
    }

    struct Fillet {
        Vec2 in, out;    // tangent points on the incoming and outgoing edge
        Vec2 heading;    // incoming direction
        Vec2 centre;
        float angle;     // signed turn, positive to the right
        float radius;
        float tangent;   // distance from the corner to each tangent point
    };
    // All fillets are worked out before any check, because each edge must be compared with the
    // arcs at both its ends.
    std::vector<Fillet> fillets(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 previous = plan.corners[(i + n - 1) % n].point;
        const Vec2 corner = plan.corners[i].point;
        const Vec2 next = plan.corners[(i + 1) % n].point;
        const Vec2 in = Normalized(corner - previous), out = Normalized(next - corner);
        Fillet& f = fillets[i];
        f.heading = in;
        f.angle = std::atan2(Cross(in, out), Dot(in, out));
        f.radius = plan.corners[i].radius;
        // For a right-angle turn of radius 20 the tangent points lie 20 * tan(45 degrees) = 20
        // from the corner, and the arc is 20 * pi / 2, about 31.4 long. A straight-through corner
        // gets tangent 0 and no arc.
        f.tangent = f.radius * std::tan(std::fabs(f.angle) * 0.5f);
        f.in = corner - in * f.tangent;
        f.out = corner + out * f.tangent;
        const Vec2 toCentre = f.angle > 0.0f ? LeftOf(in) * -1.0f : LeftOf(in);
        f.centre = f.in + toCentre * f.radius;
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        float edge = ::Length(plan.corners[j].point - plan.corners[i].point);
        // Exact equality passes: the two arcs then meet with no straight between them, and addLine
        // drops the empty piece.
        if (edge < fillets[i].tangent + fillets[j].tangent) {
            std::snprintf(text, sizeof text, "edge %zu is %.1f long, its arcs need %.1f", i, edge,
                          fillets[i].tangent + fillets[j].tangent);
            mProblem = text;
            return false;
        }
    }
    // The origin must lie on the straight part of the first edge.
    const Vec2 startDir = Normalized(plan.corners[1].point - plan.corners[0].point);
    const float along = Dot(plan.origin - fillets[0].out, startDir);
    const float straight = ::Length(fillets[1].in - fillets[0].out);
    const float off = std::fabs(Cross(startDir, plan.origin - fillets[0].out));
    if (along < 0.0f || along > straight || off > 0.01f) {
        mProblem = "the origin is not on the straight of the first edge";
        return false;
    }
    // startFrom and startTo are signed offsets from the origin along the road, so adding along
    // measures them from the end of corner 0's arc.
    if (along + plan.startFrom < 0.0f || along + plan.startTo > straight) {
        mProblem = "the start runs off the straight of the first edge";
        return false;
    }

    auto addLine = [this](Vec2 from, Vec2 to) {
        RoadPiece piece;
        piece.start = from;
        piece.heading = Normalized(to - from);
        piece.length = ::Length(to - from);
        piece.startS = mLength;
        // Empty pieces are skipped, so each stored piece covers some arc length.
        if (piece.length > 0.0f) {
            mPieces.push_back(piece);
            mLength += piece.length;
        }
    };
    auto addArc = [this](const Fillet& f) {
        RoadPiece piece;
        piece.start = f.in;
        piece.heading = f.heading;
        piece.centre = f.centre;
        piece.length = f.radius * std::fabs(f.angle);
        // A sharp corner of radius 0 gives an infinite curvature here, but its length is 0, so it
        // is never stored.
        piece.curvature = (f.angle > 0.0f ? 1.0f : -1.0f) / f.radius;
        piece.startS = mLength;
        if (piece.length > 0.0f) {
            mPieces.push_back(piece);
            mLength += piece.length;
        }
    };
    // Arc length 0 is at the origin, partway along edge 0, so that edge is split: this line runs
    // to corner 1 and the last one returns from corner 0. With four corners the arcs come in the
    // order 1, 2, 3, 0.
    addLine(plan.origin, fillets[1].in);
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = k % n;
        addArc(fillets[i]);
        if (i == 0) break;
        addLine(fillets[i].out, fillets[(i + 1) % n].in);
    }
    addLine(fillets[0].out, plan.origin);

    // This must follow the laying of the pieces, since Wrap needs the full length. With a start
    // from -30 to 50, the middle is 10 and the half-width 40, so a hill of half-length 60 must be
    // centred at least 100 from 10.
    for (const RoadHill& hill : plan.hills) {
        const float nearStart = std::fabs(Wrap(hill.centre - 0.5f * (plan.startFrom + plan.startTo)));
        if (nearStart < hill.halfLength + 0.5f * (plan.startTo - plan.startFrom)) {
            mProblem = "a hill reaches the start";
            return false;
        }
    }
    return true;
}

// Turns a difference in arc length into the shorter signed way round the loop. On a road 1000
// long, 900 becomes -100 and -600 becomes 400. With no length yet, s comes back unchanged.
float Road::Wrap(float s) const {
    if (mLength <= 0.0f) return s;
    float w = std::fmod(s, mLength);
    if (w < 0.0f) w += mLength;
    if (w > 0.5f * mLength) w -= mLength;
    return w;
}

// Needs a built road, as it divides by the length and reads at least one piece. Any s is accepted,
// negative or beyond a lap.
void Road::PlanAt(float s, Vec2* point, Vec2* heading, float* curvature) const {
    float w = std::fmod(s, mLength);
    if (w < 0.0f) w += mLength;
    // The last piece whose start lies at or before w.
    size_t lo = 0, hi = mPieces.size();
    // Piece lo always starts at or before w, and hi is either the end of the list or a piece
    // starting after w. The first piece starts at 0, so lo = 0 is a valid beginning.
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (mPieces[mid].startS <= w) lo = mid;
        else hi = mid;
    }
    const RoadPiece& piece = mPieces[lo];
    const float u = w - piece.startS;
    if (piece.curvature == 0.0f) {
        *point = piece.start + piece.heading * u;
        *heading = piece.heading;
    } else {
        // Arc length times signed curvature is the angle turned: 25 along an arc of radius 50
        // gives 0.5 radians. Turning the heading by the same angle keeps it tangent to the arc.
        const float turn = piece.curvature * u;
        *point = piece.centre + Rotated(piece.start - piece.centre, turn);
        *heading = Rotated(piece.heading, turn);
    }
    *curvature = piece.curvature;
}

// Each hill is a raised cosine, full height at its centre and level at both ends, so it joins flat
// road without a kink. A hill of height 8 and half-length 100 adds 4 at 50 from its centre.
// Overlapping hills add up.
float Road::Height(float s) const {
    float h = mPlan.originHeight;
    for (const RoadHill& hill : mPlan.hills) {
        const float d = Wrap(s - hill.centre);
        if (std::fabs(d) < hill.halfLength) h += hill.height * 0.5f * (1.0f + std::cos(WORLD_PI * d / hill.halfLength));
    }
    return h;
}

// The derivative of Height by arc length, so the two must change together. It is positive where
// the road climbs with s: the same hill gives about 0.126 at 50 before its centre.
float Road::Grade(float s) const {
    float g = 0.0f;
    for (const RoadHill& hill : mPlan.hills) {
        const float d = Wrap(s - hill.centre);
        if (std::fabs(d) < hill.halfLength)
            g -= hill.height * 0.5f * std::sin(WORLD_PI * d / hill.halfLength) * WORLD_PI / hill.halfLength;
    }
    return g;
}

float Road::Width(float s) const {
    // Wrapping makes the road just before the origin negative, so a startFrom below zero compares
    // correctly.
    const float d = Wrap(s);
    float outside = 0.0f;
    if (d < mPlan.startFrom) outside = mPlan.startFrom - d;
    if (d > mPlan.startTo) outside = d - mPlan.startTo;
    // The blend is 1 throughout the start and fades to 0 over startTaper on either side. Halfway
    // down the taper, a start of 16 on a road of 10 is 13 wide.
    const float blend = 1.0f - Smoothstep(0.0f, mPlan.startTaper, outside);
    return mPlan.width + (mPlan.startWidth - mPlan.width) * blend;
}

RoadFrame Road::Frame(float s) const {
    RoadFrame frame;
    float w = std::fmod(s, mLength);
    if (w < 0.0f) w += mLength;
    frame.s = w;
    Vec2 point;
    PlanAt(w, &point, &frame.heading, &frame.curvature);
    frame.left = LeftOf(frame.heading);
    frame.centre = At(point, Height(w));
    frame.width = Width(w);
    frame.grade = Grade(w);
    return frame;
}

float Road::SmallestRadius() const {
    // This value is returned as it stands when the road has no arcs.
    float smallest = 1e9f;
    for (const RoadPiece& piece : mPieces)
        if (piece.curvature != 0.0f) smallest = std::min(smallest, 1.0f / std::fabs(piece.curvature));
    return smallest;
}

float Road::LowestHeight() const {
    float lowest = mPlan.originHeight;
    // Heights are sampled one unit apart, so a dip between two samples is found only to that
    // precision.
    for (float s = 0.0f; s < mLength; s += 1.0f) lowest = std::min(lowest, Height(s));
    return lowest;
}

float Road::HighestHeight() const {
    float highest = mPlan.originHeight;
    for (float s = 0.0f; s < mLength; s += 1.0f) highest = std::max(highest, Height(s));
    return highest;
}

RoadProximity::RoadProximity(const Road& road, float spacing) : mRoad(road), mCell(16.0f), mSpacing(spacing) {
    // Rounding up keeps neighbouring samples no more than spacing apart along the road, which
    // Distance relies on. A length of 1000 at spacing 3 gives 334 samples.
    const int count = std::max(3, static_cast<int>(std::ceil(road.Length() / spacing)));
    mSamples.reserve(static_cast<size_t>(count));
    float maxX = -1e9f, maxZ = -1e9f;
    mMinX = mMinZ = 1e9f;
    for (int i = 0; i < count; ++i) {
        const float s = road.Length() * static_cast<float>(i) / static_cast<float>(count);
        const Vec2 point = Plan(road.Frame(s).centre);
        mSamples.push_back({point, s});
        mMinX = std::min(mMinX, point.x);
        mMinZ = std::min(mMinZ, point.z);
        maxX = std::max(maxX, point.x);
        maxZ = std::max(maxZ, point.z);
    }
    mColumns = static_cast<int>((maxX - mMinX) / mCell) + 1;
    mRows = static_cast<int>((maxZ - mMinZ) / mCell) + 1;
    std::vector<int> cellOf(mSamples.size());
    // One extra entry lets cell c own the range mStart[c] to mStart[c + 1] in mIndex. Counts go in
    // one place late, so the running sum turns counts 2, 0, 3 into 0, 2, 2, 5.
    mStart.assign(static_cast<size_t>(mColumns) * mRows + 1, 0);
    for (size_t i = 0; i < mSamples.size(); ++i) {
        const int cx = std::min(mColumns - 1, static_cast<int>((mSamples[i].point.x - mMinX) / mCell));
        const int cz = std::min(mRows - 1, static_cast<int>((mSamples[i].point.z - mMinZ) / mCell));
        cellOf[i] = cz * mColumns + cx;
        ++mStart[static_cast<size_t>(cellOf[i]) + 1];
    }
    for (size_t k = 1; k < mStart.size(); ++k) mStart[k] += mStart[k - 1];
    mIndex.assign(mSamples.size(), 0);
    // A copy serves as the write positions, because advancing mStart itself would destroy the cell
    // ranges.
    std::vector<int> fill(mStart.begin(), mStart.end() - 1);
    for (size_t i = 0; i < mSamples.size(); ++i) mIndex[static_cast<size_t>(fill[static_cast<size_t>(cellOf[i])]++)] = static_cast<int>(i);
}

// Returns the distance to the nearest road segment, or searchRadius if none is closer. A
// non-negative ignoreWithin leaves out segments that start within that arc length of nearS, so a
// point on the road can be measured against its other stretches; a negative one leaves out
// nothing.
float RoadProximity::Distance(Vec2 point, float nearS, float ignoreWithin, float searchRadius) const {
    float best = searchRadius;
    // A segment starts at its first sample, so look one spacing farther.
    const float reach = searchRadius + mSpacing;
    // Rounding down gives a negative cell beyond the grid's low side, so after clamping the loops
    // run empty for a point too far away.
    const int cx0 = static_cast<int>(std::floor((point.x - reach - mMinX) / mCell));
    const int cx1 = static_cast<int>(std::floor((point.x + reach - mMinX) / mCell));
    const int cz0 = static_cast<int>(std::floor((point.z - reach - mMinZ) / mCell));
    const int cz1 = static_cast<int>(std::floor((point.z + reach - mMinZ) / mCell));
    const int count = static_cast<int>(mSamples.size());
    for (int cz = std::max(0, cz0); cz <= std::min(mRows - 1, cz1); ++cz)
        for (int cx = std::max(0, cx0); cx <= std::min(mColumns - 1, cx1); ++cx) {
            const size_t cell = static_cast<size_t>(cz) * mColumns + cx;
            for (int k = mStart[cell]; k < mStart[cell + 1]; ++k) {
                const int index = mIndex[static_cast<size_t>(k)];
                const Sample& sample = mSamples[static_cast<size_t>(index)];
                if (ignoreWithin >= 0.0f && std::fabs(mRoad.Wrap(sample.s - nearS)) <= ignoreWithin) continue;
                // The last sample pairs with the first, which closes the loop.
                const Sample& next = mSamples[static_cast<size_t>((index + 1) % count)];
                best = std::min(best, SegmentDistance(point, sample.point, next.point));
            }
        }
    return best;
}
