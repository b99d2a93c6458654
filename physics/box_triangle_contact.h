// The kit's own contact between a box and a terrain triangle: the separating axis of least overlap
// among the triangle's normal, the box's faces and the crossings of their edges, then the touching
// face clipped against the other shape, so a box meets a wall or the road with a whole face and
// does not spin on a single point. (The engine's own polyhedral path rebuilds and fits a polyhedron
// for every triangle at every step, which costs a resting box fifteen times its whole step.)
#pragma once

#include <btBulletCollisionCommon.h>

// Registers the contact with the dispatcher for box-against-triangle pairs, for as long as it lives
// (it must outlive every pair).
class BoxTriangleContacts {
public:
    explicit BoxTriangleContacts(btCollisionDispatcher& dispatcher);
    BoxTriangleContacts(const BoxTriangleContacts&) = delete;
    BoxTriangleContacts& operator=(const BoxTriangleContacts&) = delete;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    CreateFunc boxFirst, triangleFirst;
};

// One contact point on the triangle; depth below 0 where the shapes overlap.
struct BoxTriangleContact {
    btVector3 onTriangle;
    btScalar depth;
};
constexpr int MAX_BOX_TRIANGLE_CONTACTS = 8;

// The contacts of a box (world placement, half sizes) with a triangle (world corners), keeping
// points up to threshold apart, and all points of a face that lies flush, those apart as
// touching; normal points from the triangle toward the box. 0 when they are apart or the triangle
// has no area.
int CollideBoxTriangle(const btTransform& boxPlace, const btVector3& half, const btVector3 corner[3],
                       btScalar threshold, btVector3& normal, BoxTriangleContact* contacts);
