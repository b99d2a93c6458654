// Box against triangle by separating axes and face clipping.
#include "physics/box_triangle_contact.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <cmath>
#include <new>

namespace {

// An edge crossing is taken over a face only when it overlaps clearly less: near a tie the face
// gives the whole-face contact and steadier normals.
constexpr btScalar EDGE_PREFERENCE = 0.95f;
constexpr btScalar PREFERENCE_SLACK = 0.005f;
// Crossings of nearly parallel edges give no usable axis.
constexpr btScalar PARALLEL_EDGES = 1e-5f;
// An edge crossing this close to a face's normal (within about 10 degrees) is an edge lying across
// that face: it touches along a segment, not at one point.
constexpr btScalar ALONG_FACE = 0.985f;
constexpr int MAX_POLYGON = 8;  // a quad clipped by three planes or a triangle by four
// A face this close to flush with the other shape (its normal within about 3 degrees of the
// contact's) meets it as a whole: its points not yet reached count as touching. The engine lets a
// point still apart close in by its whole gap within a step, and its steps near a contact are
// short, so the first edge to arrive would take the whole blow: a car nosing down 0.6 degrees on
// its springs stood up on its tail off a wall it met square-on, or stopped flat, as its top edge
// arrived a few hundredths of an engine step ahead or not.
constexpr btScalar FLUSH_ALIGNMENT = 0.9986f;

// Corners in order around the outline; the last one joins back to the first.
struct Polygon {
    btVector3 point[MAX_POLYGON];
    int count = 0;
};

// Keeps the part of the polygon where direction . (p - onPlane) >= 0.
void ClipPolygon(Polygon& polygon, const btVector3& direction, const btVector3& onPlane) {
    // Built apart from the input, because a and b refer to the old corners until the loop ends.
    Polygon kept;
    for (int i = 0; i < polygon.count; ++i) {
        const btVector3& a = polygon.point[i];
        const btVector3& b = polygon.point[(i + 1) % polygon.count];
        const btScalar sideA = direction.dot(a - onPlane), sideB = direction.dot(b - onPlane);
        if (sideA >= 0 && kept.count < MAX_POLYGON) kept.point[kept.count++] = a;
        // The signs differ, so the divisor cannot be zero. With sideA 3 and sideB -1 the crossing
        // lies 3/4 of the way from a to b.
        if ((sideA >= 0) != (sideB >= 0) && kept.count < MAX_POLYGON)
            kept.point[kept.count++] = a + (b - a) * (sideA / (sideA - sideB));
    }
    polygon = kept;
}

// Keeps the part of segment a..b where direction . (p - onPlane) >= 0; false when none is left.
bool ClipSegment(btVector3& a, btVector3& b, const btVector3& direction, const btVector3& onPlane) {
    const btScalar sideA = direction.dot(a - onPlane), sideB = direction.dot(b - onPlane);
    // From here on at least one end is inside, so at most one end has to move. Calls with several
    // planes in turn narrow the same segment.
    if (sideA < 0 && sideB < 0) return false;
    if (sideA < 0) a = a + (b - a) * (sideA / (sideA - sideB));
    else if (sideB < 0) b = b + (a - b) * (sideB / (sideB - sideA));
    return true;
}

// Closest points of segments p0..p1 and q0..q1.
void ClosestPoints(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                   btVector3& onP, btVector3& onQ) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), b = d1.dot(d2), c = d1.dot(r), f = d2.dot(r);
    const btScalar denominator = a * e - b * b;
    // The best s for the two endless lines, held to the segment. Parallel lines have no single
    // answer, so s starts at 0.
    btScalar s = denominator > 1e-12f ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
    // The point of the second line nearest to the one chosen on the first. If it falls off an end,
    // t is set to that end and s is worked out again for it.
    btScalar t = e > 1e-12f ? (b * s + f) / e : 0;
    if (t < 0) {
        t = 0;
        s = a > 1e-12f ? btClamped(-c / a, btScalar(0), btScalar(1)) : 0;
    } else if (t > 1) {
        t = 1;
        s = a > 1e-12f ? btClamped((b - c) / a, btScalar(0), btScalar(1)) : 0;
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

// Keeps a point of a face's contact given where it lies on the box and how deep: a point reached
// or within the threshold, and every point of a flush face, those not yet reached as touching.
void AddFacePoint(const btVector3& onBox, const btVector3& normal, btScalar depth, bool flush, btScalar threshold,
                  BoxTriangleContact* contacts, int& count) {
    if (count >= MAX_BOX_TRIANGLE_CONTACTS) return;
    if (flush) depth = btMin(depth, btScalar(0));
    else if (depth > threshold) return;
    contacts[count++] = {onBox - normal * depth, depth};
}

// The kind of the winning axis decides how CollideBoxTriangle builds its contacts.
enum AxisKind { TRIANGLE_FACE, BOX_FACE, EDGES };

struct Axis {
    btVector3 normal = btVector3(0, 0, 0);  // from the triangle toward the box
    // Starts huge so that the first direction tested always replaces it.
    btScalar overlap = BT_LARGE_FLOAT;
    AxisKind kind = TRIANGLE_FACE;
    int boxAxis = 0, triangleEdge = 0;
};

// Links Bullet's pair handling to CollideBoxTriangle. It keeps nothing between calls except the
// order of the two bodies.
class BoxTriangleAlgorithm : public btCollisionAlgorithm {
public:
    BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& info, bool swapped)
        : btCollisionAlgorithm(info), triangleFirst(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* resultOut) override {
        const btCollisionObjectWrapper* boxWrap = triangleFirst ? body1 : body0;
        const btCollisionObjectWrapper* triangleWrap = triangleFirst ? body0 : body1;
        const btBoxShape* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
        const btTriangleShape* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
        // The triangle's corners go to world space, where the box placement already is, so the
        // normal and points come out in world space too.
        const btTransform& place = triangleWrap->getWorldTransform();
        const btVector3 corner[3] = {place * triangle->m_vertices1[0], place * triangle->m_vertices1[1],
                                     place * triangle->m_vertices1[2]};
        const btPersistentManifold* manifold = resultOut->getPersistentManifold();
        // Points up to this far apart are still reported. Without a manifold only touching or
        // penetrating points are.
        const btScalar threshold = manifold ? manifold->getContactBreakingThreshold() : 0;
        btVector3 normal;
        BoxTriangleContact contacts[MAX_BOX_TRIANGLE_CONTACTS];
        // The half extents include the collision margin, so contact begins at the box's full outer
        // surface.
        const int count = CollideBoxTriangle(boxWrap->getWorldTransform(), box->getHalfExtentsWithMargin(), corner,
                                             threshold, normal, contacts);
        // Depth is negative for penetration. With the triangle first, the box is the second body,
        // so the normal is turned round and the point moved to the box: a depth of -0.02 shifts it
        // 0.02 against the normal.
        for (int i = 0; i < count; ++i) {
            // The result's second body carries the point and the normal.
            if (triangleFirst)
                resultOut->addContactPoint(-normal, contacts[i].onTriangle + normal * contacts[i].depth, contacts[i].depth);
            else
                resultOut->addContactPoint(normal, contacts[i].onTriangle, contacts[i].depth);
        }
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of 1 tells Bullet that the whole motion is free, so this pair takes no part
        // in continuous collision.
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}  // the mesh pair owns the manifold

private:
    bool triangleFirst;
};

}  // namespace

int CollideBoxTriangle(const btTransform& boxPlace, const btVector3& half, const btVector3 corner[3],
                       btScalar threshold, btVector3& normal, BoxTriangleContact* contacts) {
    const btVector3 centre = boxPlace.getOrigin();
    const btMatrix3x3& basis = boxPlace.getBasis();
    const btVector3 axis[3] = {basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};
    const btVector3 edge[3] = {corner[1] - corner[0], corner[2] - corner[1], corner[0] - corner[2]};
    btVector3 faceNormal = edge[0].cross(corner[2] - corner[0]);
    if (!(faceNormal.length2() > 1e-12f)) return 0;
    faceNormal.normalize();

    // Overlap of the two shapes along a unit direction, and which way the box leaves sooner;
    // false when the direction separates them.
    auto test = [&](const btVector3& direction, AxisKind kind, int boxAxis, int triangleEdge, Axis& best) {
        const btScalar reach = half.x() * btFabs(axis[0].dot(direction)) + half.y() * btFabs(axis[1].dot(direction)) +
                               half.z() * btFabs(axis[2].dot(direction));
        const btScalar middle = direction.dot(centre);
        btScalar lowest = direction.dot(corner[0]), highest = lowest;
        for (int c = 1; c < 3; ++c) {
            const btScalar along = direction.dot(corner[c]);
            lowest = btMin(lowest, along);
            highest = btMax(highest, along);
        }
        const btScalar up = highest - (middle - reach);   // moving the box along +direction
        const btScalar down = (middle + reach) - lowest;  // or along -direction
        if (up < 0 || down < 0) return false;
        const btScalar overlap = btMin(up, down);
        if (overlap < best.overlap) {
            best.normal = up <= down ? direction : -direction;
            best.overlap = overlap;
            best.kind = kind;
            best.boxAxis = boxAxis;
            best.triangleEdge = triangleEdge;
        }
        return true;
    };
    Axis triangleFace, boxFace, edges;
    if (!test(faceNormal, TRIANGLE_FACE, 0, 0, triangleFace)) return 0;
    for (int i = 0; i < 3; ++i)
        if (!test(axis[i], BOX_FACE, i, 0, boxFace)) return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            btVector3 crossing = axis[i].cross(edge[j]);
            const btScalar length = crossing.length();
            if (length < PARALLEL_EDGES * edge[j].length()) continue;
            if (!test(crossing / length, EDGES, i, j, edges)) return 0;
        }
    Axis best = triangleFace;
    if (boxFace.overlap < EDGE_PREFERENCE * best.overlap - PREFERENCE_SLACK) best = boxFace;
    if (edges.overlap < EDGE_PREFERENCE * best.overlap - PREFERENCE_SLACK) best = edges;
    normal = best.normal;

    int count = 0;
    if (best.kind == EDGES) {
        // The box edge along the crossing's box axis that lies furthest toward the triangle.
        btVector3 middle = centre;
        for (int k = 0; k < 3; ++k)
            if (k != best.boxAxis) middle -= axis[k] * (half[k] * (axis[k].dot(normal) > 0 ? 1 : -1));
        const btVector3 along = axis[best.boxAxis] * half[best.boxAxis];
        btVector3 boxFrom = middle - along, boxTo = middle + along;
        btVector3 edgeFrom = corner[best.triangleEdge], edgeTo = corner[(best.triangleEdge + 1) % 3];
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (btFabs(axis[i].dot(normal)) > btFabs(axis[k].dot(normal))) k = i;
        const btScalar alongBox = btFabs(axis[k].dot(normal)), alongTriangle = btFabs(faceNormal.dot(normal));
        if (alongBox >= ALONG_FACE && alongBox >= alongTriangle) {
            // The triangle's edge across a box face: the part of it over the face.
            const btVector3 inward = axis[k] * (axis[k].dot(normal) > 0 ? 1 : -1);
            const btVector3 face = centre - inward * half[k];
            const int u = (k + 1) % 3, v = (k + 2) % 3;
            if (!ClipSegment(edgeFrom, edgeTo, -axis[u], centre + axis[u] * half[u]) ||
                !ClipSegment(edgeFrom, edgeTo, axis[u], centre - axis[u] * half[u]) ||
                !ClipSegment(edgeFrom, edgeTo, -axis[v], centre + axis[v] * half[v]) ||
                !ClipSegment(edgeFrom, edgeTo, axis[v], centre - axis[v] * half[v]))
                return 0;
            normal = inward;
            const btVector3 ends[2] = {edgeFrom, edgeTo};
            for (const btVector3& end : ends) {
                const btScalar depth = -inward.dot(end - face);
                if (depth <= threshold) contacts[count++] = {end, depth};
            }
            return count;
        }
        if (alongTriangle >= ALONG_FACE) {
            // The box's edge along the triangle: the part of it over the triangle.
            const btVector3 up = faceNormal * (faceNormal.dot(normal) > 0 ? 1 : -1);
            for (int j = 0; j < 3; ++j)
                if (!ClipSegment(boxFrom, boxTo, faceNormal.cross(edge[j]), corner[j])) return 0;
            normal = up;
            const btVector3 ends[2] = {boxFrom, boxTo};
            for (const btVector3& end : ends) {
                const btScalar depth = up.dot(end - corner[0]);
                if (depth <= threshold) contacts[count++] = {end - up * depth, depth};
            }
            return count;
        }
        btVector3 onBox, onTriangle;
        ClosestPoints(boxFrom, boxTo, edgeFrom, edgeTo, onBox, onTriangle);
        contacts[count++] = {onTriangle, -best.overlap};
        return count;
    }
    Polygon polygon;
    if (best.kind == TRIANGLE_FACE) {
        // The box face that looks most against the normal, clipped to the triangle's edges.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (btFabs(axis[i].dot(normal)) > btFabs(axis[k].dot(normal))) k = i;
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        const btVector3 face = centre - axis[k] * (half[k] * (axis[k].dot(normal) > 0 ? 1 : -1));
        const btVector3 du = axis[u] * half[u], dv = axis[v] * half[v];
        polygon.point[0] = face + du + dv;
        polygon.point[1] = face + du - dv;
        polygon.point[2] = face - du - dv;
        polygon.point[3] = face - du + dv;
        polygon.count = 4;
        for (int j = 0; j < 3 && polygon.count > 0; ++j) ClipPolygon(polygon, faceNormal.cross(edge[j]), corner[j]);
        const bool flush = btFabs(axis[k].dot(normal)) >= FLUSH_ALIGNMENT;
        for (int i = 0; i < polygon.count; ++i)
            AddFacePoint(polygon.point[i], normal, normal.dot(polygon.point[i] - corner[0]), flush, threshold, contacts,
                         count);
        return count;
    }
    // The triangle clipped to the sides of the box face that meets it.
    const int k = best.boxAxis, u = (k + 1) % 3, v = (k + 2) % 3;
    const btVector3 face = centre - normal * half[k];
    for (int c = 0; c < 3; ++c) polygon.point[c] = corner[c];
    polygon.count = 3;
    ClipPolygon(polygon, -axis[u], centre + axis[u] * half[u]);
    ClipPolygon(polygon, axis[u], centre - axis[u] * half[u]);
    ClipPolygon(polygon, -axis[v], centre + axis[v] * half[v]);
    ClipPolygon(polygon, axis[v], centre - axis[v] * half[v]);
    const bool flush = btFabs(faceNormal.dot(normal)) >= FLUSH_ALIGNMENT;
    for (int i = 0; i < polygon.count; ++i) {
        const btScalar depth = -normal.dot(polygon.point[i] - face);
        AddFacePoint(polygon.point[i] + normal * depth, normal, depth, flush, threshold, contacts, count);
    }
    return count;
}

BoxTriangleContacts::BoxTriangleContacts(btCollisionDispatcher& dispatcher) {
    // Tells the second creator to build algorithms that expect the triangle as body 0; boxFirst
    // keeps Bullet's default of false.
    triangleFirst.m_swapped = true;
    // The dispatcher keeps the addresses of these two members, so this object must stay in place
    // for as long as the dispatcher creates algorithms.
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &boxFirst);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triangleFirst);
}

btCollisionAlgorithm* BoxTriangleContacts::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper*, const btCollisionObjectWrapper*) {
    // The memory comes from the dispatcher, which also takes it back, so the object is built in
    // place and must not be deleted with plain delete.
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
    return new (memory) BoxTriangleAlgorithm(info, m_swapped);
}
