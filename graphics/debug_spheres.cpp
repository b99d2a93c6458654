// Spheres at the sun and at the waypoints, through one GLU quadric per call.
#include "graphics/debug_spheres.h"

#include "graphics/texture.h"
#include "platform/gl.h"
#include "race/lens_flare.h"
#include "race/waypoints.h"

namespace {

// A quadric with smooth normals and texture coordinates; null when GLU has no memory for one.
GLUquadric* NewSphereQuadric() {
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric) return nullptr;
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    return quadric;
}

void SphereAt(GLUquadric* quadric, float x, float y, float z) {
    glTranslatef(x, y, z);
    gluSphere(quadric, DEBUG_SPHERE_RADIUS, DEBUG_SPHERE_SLICES, DEBUG_SPHERE_SLICES);
    glTranslatef(-x, -y, -z);
}

}  // namespace

void DrawDebugSphere() {
    glColor3ub(SUN_SPHERE_COLOUR[0], SUN_SPHERE_COLOUR[1], SUN_SPHERE_COLOUR[2]);
    glDisable(GL_TEXTURE_2D);
    GLUquadric* quadric = NewSphereQuadric();
    if (quadric) {
        SphereAt(quadric, gSunPosition[0], gSunPosition[1] + SUN_SPHERE_LIFT, gSunPosition[2]);
        gluDeleteQuadric(quadric);
    }
    glEnable(GL_TEXTURE_2D);
}

void DrawWaypointSpheres() {
    glBindTexture(GL_TEXTURE_2D, gTextures[WAYPOINT_SPHERE_TEXTURE]);
    GLUquadric* quadric = NewSphereQuadric();
    if (!quadric) return;
    const int count = gWaypointCount < 0 ? 0 : (gWaypointCount > MAX_WAYPOINTS ? MAX_WAYPOINTS : gWaypointCount);
    for (int k = 0; k < count; ++k) SphereAt(quadric, gWaypoints[k].x, gWaypoints[k].y, gWaypoints[k].z);
    gluDeleteQuadric(quadric);
}
