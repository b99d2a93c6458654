// The older car pass: shadow volumes of the body shapes at the cars' places.
#include "race/legacy_car_drawing.h"

#include "graphics/math.h"
#include "graphics/shadow_volume.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/car.h"
#include "race/lens_flare.h"

void DrawCarsLegacy() {
    for (Car& car : gCars) {
        // Bodies go with the race world; a car without one has nothing to place.
        if (!car.body) continue;
        const Matrix4 placement = BodyMatrix(car.body->GetTransform());

        float light[4] = {gSunPosition[0], gSunPosition[1], gSunPosition[2], gSunPosition[3]};
        float modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        InvertMatrix4(modelview);
        TransformShadowLight(gInverseMatrix, light);

        glPushMatrix();
        glMultMatrixf(placement.m);
        glTranslatef(0.0f, -LEGACY_SHADOW_DROP, 0.0f);
        glScalef(LEGACY_SHADOW_SCALE, LEGACY_SHADOW_SCALE, LEGACY_SHADOW_SCALE);
        if (car.model >= 0 && car.model < SHADOW_MESH_COUNT) DrawShadowVolume(&gShadowMeshes[car.model], light);
        glScalef(1.0f / LEGACY_SHADOW_SCALE, 1.0f / LEGACY_SHADOW_SCALE, 1.0f / LEGACY_SHADOW_SCALE);
        glTranslatef(0.0f, LEGACY_SHADOW_DROP, 0.0f);
        glPopMatrix();
    }
}
