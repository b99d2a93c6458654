// Writes the pedestrians' data: the ten body-part models and their texture under base/zombies/1/,
// and each generated track's spawn points, base/maps/<n>/points/dudes.dat.
#include <cstdio>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/ms3d_writer.h"
#include "tools/formats/spawn_point_writer.h"
#include "tools/gen_textures_draw.h"
#include "tools/gen_textures_world.h"
#include "tools/world/pedestrian_builder.h"
#include "tools/world/spawn_places.h"
#include "tools/world/track_designs.h"

namespace {

// Paints one square texture shared by the pedestrian models, builds and writes each body part as a
// mesh, and writes spawn points for each track design whose road can be built. The painting works
// in canvas pixels: AreaOf turns a part's UV rectangle into an Area, and the details are placed as
// fractions of that Area, so they follow the rectangle if it moves. Later paint covers earlier
// paint, so the order of the drawing steps matters. A failed step does not stop the run; it only
// turns the final result false.
constexpr int SIZE = PEDESTRIAN_TEXTURE_SIZE;

// A texture rectangle in the canvas's pixels (y down).
struct Area {
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    float X(float share) const { return x0 + share * Width(); }
    float Y(float shareFromTop) const { return y0 + shareFromTop * Height(); }
};

// Canvas rows run down while v runs up, so v1 gives the top edge and v0 the bottom. A rectangle
// with v from 0.75 to 1 lands on the rows from 0 to a quarter of SIZE.
Area AreaOf(const UvRect& uv) { return {uv.u0 * SIZE, (1.0f - uv.v1) * SIZE, uv.u1 * SIZE, (1.0f - uv.v0) * SIZE}; }

// Spot centres stay inside the area, but a spot near an edge can spill over it. Radii run from 40
// to 100 percent of the given one, so 5 gives 2 to 5 pixels. The spot colour's own alpha is
// replaced by a random one.
void Mottle(Canvas& canvas, const Area& area, Colour base, Colour spot, Rng& rng, int spots, float radius) {
    canvas.FillRect(area.x0, area.y0, area.x1, area.y1, base);
    for (int i = 0; i < spots; ++i)
        canvas.FillCircle(rng.Range(area.x0, area.x1), rng.Range(area.y0, area.y1), rng.Range(0.4f, 1.0f) * radius,
                          {spot.r, spot.g, spot.b, rng.Range(0.2f, 0.6f)}, 1.5f);
}

const Colour SKIN = {0.55f, 0.64f, 0.47f, 1}, BRUISE = {0.32f, 0.36f, 0.3f, 1}, BLOOD = {0.45f, 0.05f, 0.04f, 1};

// Grey-green skin, the face with sunken eyes and a gaping mouth, ragged hair, worn shoes, a stained
// shirt and torn jeans.
RgbImage DrawPedestrianPicture() {
    Canvas canvas(SIZE, SIZE, SKIN);
    // One generator feeds all the steps below, so adding or removing a random draw changes the
    // random marks painted after it.
    Rng rng(1313);
    Mottle(canvas, AreaOf(PEDESTRIAN_UV_SKIN), SKIN, BRUISE, rng, 14, 4.0f);

    const Area face = AreaOf(PEDESTRIAN_UV_FACE);
    Mottle(canvas, face, SKIN, BRUISE, rng, 6, 3.0f);
    // The skull's front takes the upper part (hairline and eyes), the jaw's the lower (mouth).
    canvas.FillRect(face.x0, face.y0, face.x1, face.Y(0.1f), {0.12f, 0.1f, 0.08f, 1});
    for (float side : {0.3f, 0.7f}) {
        // The dark socket goes down first, because the smaller yellow eye has the same centre and
        // would be hidden under it.
        canvas.FillCircle(face.X(side), face.Y(0.32f), 4.0f, {0.15f, 0.17f, 0.13f, 1}, 1.5f);
        canvas.FillCircle(face.X(side), face.Y(0.32f), 1.6f, {0.95f, 0.85f, 0.3f, 1}, 1.0f);
    }
    canvas.Line(face.X(0.5f), face.Y(0.38f), face.X(0.47f), face.Y(0.52f), 1.5f, BRUISE);
    canvas.FillRect(face.X(0.3f), face.Y(0.68f), face.X(0.7f), face.Y(0.82f), {0.18f, 0.04f, 0.04f, 1});
    // Teeth are 0.04 wide and start every 0.07, which leaves gaps of 0.03. The last spans 0.61 to
    // 0.65, still inside the mouth's 0.3 to 0.7.
    for (int tooth = 0; tooth < 5; ++tooth)
        canvas.FillRect(face.X(0.33f + 0.07f * tooth), face.Y(0.68f), face.X(0.37f + 0.07f * tooth), face.Y(0.72f),
                        {0.85f, 0.82f, 0.65f, 1});
    canvas.Line(face.X(0.4f), face.Y(0.82f), face.X(0.36f), face.Y(0.95f), 1.5f, BLOOD);

    const Area hair = AreaOf(PEDESTRIAN_UV_HAIR);
    canvas.FillRect(hair.x0, hair.y0, hair.x1, hair.y1, {0.12f, 0.1f, 0.08f, 1});
    for (int i = 0; i < 40; ++i) {
        const float x = rng.Range(hair.x0, hair.x1), y = rng.Range(hair.y0, hair.y1);
        canvas.Line(x, y, x + rng.Range(-3, 3), y + rng.Range(2, 6), 0.8f, {0.22f, 0.18f, 0.13f, 1});
    }

    const Area shoe = AreaOf(PEDESTRIAN_UV_SHOE);
    canvas.FillRect(shoe.x0, shoe.y0, shoe.x1, shoe.y1, {0.22f, 0.14f, 0.08f, 1});
    canvas.FillRect(shoe.x0, shoe.Y(0.8f), shoe.x1, shoe.y1, {0.08f, 0.07f, 0.06f, 1});
    canvas.Line(shoe.X(0.2f), shoe.Y(0.35f), shoe.X(0.8f), shoe.Y(0.35f), 1.0f, {0.5f, 0.45f, 0.38f, 1});

    const Colour cloth = {0.78f, 0.74f, 0.62f, 1}, dirt = {0.45f, 0.4f, 0.3f, 1};
    for (const UvRect* uv : {&PEDESTRIAN_UV_SHIRT, &PEDESTRIAN_UV_SHIRT_FRONT}) {
        const Area shirt = AreaOf(*uv);
        Mottle(canvas, shirt, cloth, dirt, rng, 18, 5.0f);
        for (int i = 0; i < 3; ++i)
            canvas.FillCircle(rng.Range(shirt.x0, shirt.x1), rng.Range(shirt.y0, shirt.y1), rng.Range(2, 5), BLOOD, 2.0f);
        // Rips along the hem.
        for (int i = 0; i < 4; ++i) {
            const float x = shirt.X(rng.Range(0.05f, 0.95f));
            // Each rip is a skin-coloured triangle, 6 pixels wide at the bottom edge and 4 to 9
            // pixels high, so it reads as a notch in the cloth.
            canvas.FillPolygon({x - 3, shirt.y1, x + 3, shirt.y1, x, shirt.y1 - rng.Range(4, 9)}, SKIN);
        }
    }
    // The placket, buttons and large stain wait until the loop is done, since Mottle fills the
    // whole rectangle and would wipe them out.
    const Area front = AreaOf(PEDESTRIAN_UV_SHIRT_FRONT);
    canvas.Line(front.X(0.5f), front.y0, front.X(0.5f), front.y1, 1.0f, dirt);
    for (int button = 0; button < 4; ++button)
        canvas.FillCircle(front.X(0.54f), front.Y(0.15f + 0.2f * button), 1.2f, {0.3f, 0.28f, 0.25f, 1});
    canvas.FillCircle(front.X(0.35f), front.Y(0.45f), 7.0f, BLOOD, 4.0f);

    const Colour denim = {0.2f, 0.27f, 0.45f, 1}, faded = {0.35f, 0.42f, 0.6f, 1};
    for (const UvRect* uv : {&PEDESTRIAN_UV_TROUSERS, &PEDESTRIAN_UV_TROUSERS_TORN}) {
        const Area jeans = AreaOf(*uv);
        Mottle(canvas, jeans, denim, faded, rng, 16, 5.0f);
        canvas.Line(jeans.X(0.5f), jeans.y0, jeans.X(0.5f), jeans.y1, 0.8f, {0.55f, 0.45f, 0.25f, 1});
    }
    // The hole is a patch of skin colour over finished denim, not a gap in the mesh.
    const Area torn = AreaOf(PEDESTRIAN_UV_TROUSERS_TORN);
    canvas.FillPolygon({torn.X(0.25f), torn.Y(0.4f), torn.X(0.6f), torn.Y(0.35f), torn.X(0.7f), torn.Y(0.6f),
                        torn.X(0.3f), torn.Y(0.65f)},
                       SKIN);
    return canvas.ToRgb();
}

}  // namespace

bool GeneratePedestrians(const std::string& baseDir) {
    bool ok = WritePictures(baseDir, {{"zombies/1/zombie.bmp", DrawPedestrianPicture()}});
    for (int model = 0; model < PEDESTRIAN_MODEL_COUNT; ++model) {
        // A fresh builder for each model keeps one part's geometry out of the next file.
        MeshBuilder part;
        BuildPedestrianPart(model, part);
        ok &= WriteMs3dFile(baseDir + "/" + PEDESTRIAN_MODEL_NAMES[model], part.Model());
    }
    for (const TrackDesign& design : TrackDesigns()) {
        Road road;
        // A road that cannot be built gets a message and no new spawn file, while the remaining
        // tracks are still processed.
        if (!road.Build(design.road)) {
            std::fprintf(stderr, "vellrun_datagen: track %d (%s): %s\n", design.number, design.name, road.Problem().c_str());
            ok = false;
            continue;
        }
        const std::string path = baseDir + "/maps/" + std::to_string(design.number) + "/points/dudes.dat";
        ok &= WriteSpawnPointFile(path, RoadSpawnPlaces(road));
    }
    return ok;
}
