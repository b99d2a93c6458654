// Low-poly body parts: stacks of tapered boxes with the skin, clothes and face of the shared texture.
#include "tools/world/pedestrian_builder.h"

#include <initializer_list>

const char* const PEDESTRIAN_MODEL_NAMES[PEDESTRIAN_MODEL_COUNT] = {
    "zombies/1/body.ms3d",          "zombies/1/head.ms3d",         "zombies/1/right_arm.ms3d",
    "zombies/1/left_arm.ms3d",      "zombies/1/right_forearm.ms3d", "zombies/1/left_forearm.ms3d",
    "zombies/1/right_thigh.ms3d",   "zombies/1/left_thigh.ms3d",    "zombies/1/right_leg.ms3d",
    "zombies/1/left_leg.ms3d",
};

const char* const PEDESTRIAN_TEXTURE = "base/zombies/1/zombie.bmp";

namespace {

enum Model {
    BODY = 0,
    HEAD = 1,
    RIGHT_ARM = 2,
    LEFT_ARM = 3,
    RIGHT_FOREARM = 4,
    LEFT_FOREARM = 5,
    RIGHT_THIGH = 6,
    LEFT_THIGH = 7,
    RIGHT_LEG = 8,
    LEFT_LEG = 9,
};

// A horizontal outline: half its width across x and its depth along z, centred at z.
struct Outline {
    float halfX, halfZ, z = 0.0f;
};

// What each side of a section shows.
struct SectionLook {
    UvRect front, back, sides;
    const UvRect* top = nullptr;     // null: left open (hidden inside the next section)
    const UvRect* bottom = nullptr;
};

MeshCorner Corner(Vec3 position, Vec3 normal, float s, float t) {
    MeshCorner corner;
    corner.position = position;
    corner.normal = normal;
    corner.s = s;
    corner.t = t;
    return corner;
}

// A quad a-b-c-d (counter-clockwise seen from outside), mapped over the rectangle with a-b along
// the bottom of the picture.
void Face(MeshBuilder& mesh, int group, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& uv) {
    const Vec3 normal = Normalized(Cross(b - a, d - a));
    mesh.Quad(group, Corner(a, normal, uv.u0, uv.v0), Corner(b, normal, uv.u1, uv.v0), Corner(c, normal, uv.u1, uv.v1),
              Corner(d, normal, uv.u0, uv.v1));
}

// A box that runs from the outline low at y0 to the outline high at y1.
void Section(MeshBuilder& mesh, int group, float y0, Outline low, float y1, Outline high, const SectionLook& look) {
    auto at = [](const Outline& o, float y, float sx, float sz) { return Vec3{sx * o.halfX, y, o.z + sz * o.halfZ}; };
    // Corners: l = low, h = high; x sign then z sign.
    const Vec3 lnn = at(low, y0, -1, -1), lpn = at(low, y0, 1, -1), lpp = at(low, y0, 1, 1), lnp = at(low, y0, -1, 1);
    const Vec3 hnn = at(high, y1, -1, -1), hpn = at(high, y1, 1, -1), hpp = at(high, y1, 1, 1), hnp = at(high, y1, -1, 1);
    Face(mesh, group, lnp, lpp, hpp, hnp, look.front);   // +z, seen from the front: -x on the left
    Face(mesh, group, lpn, lnn, hnn, hpn, look.back);    // -z
    Face(mesh, group, lpp, lpn, hpn, hpp, look.sides);   // +x
    Face(mesh, group, lnn, lnp, hnp, hnn, look.sides);   // -x
    if (look.top) Face(mesh, group, hnp, hpp, hpn, hnn, *look.top);
    if (look.bottom) Face(mesh, group, lnn, lpn, lpp, lnp, *look.bottom);
}

SectionLook Plain(const UvRect& uv, bool top = false, bool bottom = false) {
    SectionLook look{uv, uv, uv};
    if (top) look.top = &uv;
    if (bottom) look.bottom = &uv;
    return look;
}

// Physics boxes of the parts, half sizes: the models keep within them, give or take the shoes.
void BuildBody(MeshBuilder& mesh, int group) {
    // Trousers at the waist, the shirt up to the shoulders, then the shoulders sloping to the neck.
    Section(mesh, group, -0.385f, {0.25f, 0.14f}, -0.28f, {0.25f, 0.14f}, Plain(PEDESTRIAN_UV_TROUSERS, false, true));
    SectionLook shirt = Plain(PEDESTRIAN_UV_SHIRT);
    shirt.front = PEDESTRIAN_UV_SHIRT_FRONT;
    Section(mesh, group, -0.28f, {0.25f, 0.14f}, 0.28f, {0.3f, 0.16f}, shirt);
    Section(mesh, group, 0.28f, {0.3f, 0.16f}, 0.385f, {0.17f, 0.12f}, Plain(PEDESTRIAN_UV_SHIRT, true));
}

void BuildHead(MeshBuilder& mesh, int group) {
    // The neck reaches down to the torso's shoulders, below the head's box.
    Section(mesh, group, -0.33f, {0.07f, 0.07f}, -0.16f, {0.07f, 0.07f}, Plain(PEDESTRIAN_UV_SKIN));
    SectionLook jaw = Plain(PEDESTRIAN_UV_SKIN, false, true);
    jaw.front = {PEDESTRIAN_UV_FACE.u0, PEDESTRIAN_UV_FACE.v0, PEDESTRIAN_UV_FACE.u1, 0.85f};
    Section(mesh, group, -0.19f, {0.15f, 0.1f, 0.01f}, -0.04f, {0.19f, 0.11f}, jaw);
    SectionLook skull = Plain(PEDESTRIAN_UV_HAIR, true);
    skull.front = {PEDESTRIAN_UV_FACE.u0, 0.85f, PEDESTRIAN_UV_FACE.u1, PEDESTRIAN_UV_FACE.v1};
    skull.sides = PEDESTRIAN_UV_SKIN;
    Section(mesh, group, -0.04f, {0.19f, 0.11f}, 0.19f, {0.17f, 0.1f}, skull);
}

// An arm from the shoulder (+y) to the hand (-y): sleeve, bare forearm, flat hand.
void BuildArm(MeshBuilder& mesh, int group) {
    Section(mesh, group, 0.0f, {0.1f, 0.09f}, 0.44f, {0.12f, 0.1f}, Plain(PEDESTRIAN_UV_SHIRT, true));
    Section(mesh, group, -0.33f, {0.08f, 0.07f}, 0.0f, {0.09f, 0.08f}, Plain(PEDESTRIAN_UV_SKIN));
    Section(mesh, group, -0.44f, {0.09f, 0.04f}, -0.33f, {0.1f, 0.05f}, Plain(PEDESTRIAN_UV_SKIN, false, true));
}

void BuildForearm(MeshBuilder& mesh, int group) {
    Section(mesh, group, -0.11f, {0.08f, 0.07f}, 0.22f, {0.09f, 0.08f}, Plain(PEDESTRIAN_UV_SKIN, true));
    Section(mesh, group, -0.22f, {0.09f, 0.04f}, -0.11f, {0.1f, 0.05f}, Plain(PEDESTRIAN_UV_SKIN, false, true));
}

void BuildThigh(MeshBuilder& mesh, int group, const UvRect& cloth) {
    Section(mesh, group, -0.385f, {0.11f, 0.09f}, 0.385f, {0.14f, 0.11f}, Plain(cloth, true, true));
}

// A lower leg from the knee (+y) to the shoe, which reaches forward past the box.
void BuildLowerLeg(MeshBuilder& mesh, int group, const UvRect& cloth) {
    // Trouser legs flare over the boot tops, as wide as the part's box.
    Section(mesh, group, -0.25f, {0.13f, 0.11f}, 0.44f, {0.12f, 0.1f}, Plain(cloth, true));
    Section(mesh, group, -0.33f, {0.08f, 0.08f}, -0.25f, {0.09f, 0.085f}, Plain(PEDESTRIAN_UV_SKIN));
    Section(mesh, group, -0.44f, {0.11f, 0.16f, 0.05f}, -0.33f, {0.1f, 0.13f, 0.03f}, Plain(PEDESTRIAN_UV_SHOE, true, true));
}

}  // namespace

void BuildPedestrianPart(int model, MeshBuilder& mesh) {
    const int group = mesh.AddGroup("pedestrian", MakeMaterial("pedestrian", PEDESTRIAN_TEXTURE));
    switch (model) {
        case BODY: BuildBody(mesh, group); break;
        case HEAD: BuildHead(mesh, group); break;
        case RIGHT_ARM:
        case LEFT_ARM: BuildArm(mesh, group); break;
        case RIGHT_FOREARM:
        case LEFT_FOREARM: BuildForearm(mesh, group); break;
        case RIGHT_THIGH: BuildThigh(mesh, group, PEDESTRIAN_UV_TROUSERS); break;
        case LEFT_THIGH: BuildThigh(mesh, group, PEDESTRIAN_UV_TROUSERS_TORN); break;
        case RIGHT_LEG: BuildLowerLeg(mesh, group, PEDESTRIAN_UV_TROUSERS_TORN); break;
        case LEFT_LEG: BuildLowerLeg(mesh, group, PEDESTRIAN_UV_TROUSERS); break;
        default: break;
    }
}
