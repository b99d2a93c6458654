// Car bodies lofted through cross-sections along x, with wheel arches cut where the wheels are drawn,
// a glasshouse on top and the trim's extra parts; and the wheel, a rounded drum with a rim face.
#include "tools/world/car_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/world/road_geometry.h"

namespace {

// The car table's axle values by shape; a wheel is drawn at axle / 1.67 x 0.77 from the middle.
constexpr float FRONT_AXLES[CAR_SHAPE_COUNT] = {3.62f, 4.14f, 4.17f, 4.15f, 4.00f, 4.14f};
constexpr float REAR_AXLES[CAR_SHAPE_COUNT] = {4.30f, 4.255f, 4.20f, 4.39f, 4.18f, 4.125f};
constexpr float AXLE_SCALE = 0.77f / 1.67f;
constexpr float ARCH_RADIUS = CAR_WHEEL_RADIUS + 0.1f;
constexpr float STATION_STEP = 0.1f;

struct Key {
    float x, value;
};

// Piecewise linear through keys sorted by x, held flat beyond them.
float Profile(const std::vector<Key>& keys, float x) {
    if (x <= keys.front().x) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (x <= keys[i].x) {
            const float t = (x - keys[i - 1].x) / (keys[i].x - keys[i - 1].x);
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * t;
        }
    }
    return keys.back().value;
}

struct BodyShape {
    float rear, front;        // ends of the body along x
    std::vector<Key> bottom;  // underside height
    std::vector<Key> top;     // height of the lower body's top: boot, waist, bonnet
    std::vector<Key> halfWidth;
    float chamfer;
    // Glasshouse: windscreen foot, roof front, roof back, rear window foot; roof height; how much
    // narrower the roof is than the waist.
    float screenFoot, roofFront, roofBack, rearFoot, roofY, tumblehome;
    bool scoop;  // a bonnet scoop on the dressier trims
};

BodyShape Shape(int shape) {
    switch (shape) {
        case 0:  // hatchback
            return {-2.75f, 2.85f,
                    {{-2.75f, -0.45f}, {-2.55f, -0.68f}, {2.6f, -0.70f}, {2.85f, -0.48f}},
                    {{-2.75f, 0.36f}, {-2.6f, 0.40f}, {0.9f, 0.40f}, {2.6f, 0.28f}, {2.85f, 0.10f}},
                    {{-2.75f, 1.12f}, {-2.4f, 1.22f}, {2.4f, 1.22f}, {2.85f, 1.08f}},
                    0.14f, 0.9f, 0.15f, -2.05f, -2.6f, 1.18f, 0.24f, false};
        case 1:  // saloon
            return {-2.95f, 2.95f,
                    {{-2.95f, -0.45f}, {-2.75f, -0.70f}, {2.75f, -0.70f}, {2.95f, -0.48f}},
                    {{-2.95f, 0.30f}, {-2.75f, 0.44f}, {-1.9f, 0.45f}, {1.0f, 0.43f}, {2.7f, 0.32f}, {2.95f, 0.12f}},
                    {{-2.95f, 1.12f}, {-2.6f, 1.24f}, {2.5f, 1.25f}, {2.95f, 1.10f}},
                    0.15f, 1.0f, 0.2f, -1.2f, -1.9f, 1.15f, 0.26f, false};
        case 2:  // coupe with a fastback
            return {-2.9f, 2.95f,
                    {{-2.9f, -0.50f}, {-2.7f, -0.72f}, {2.75f, -0.74f}, {2.95f, -0.55f}},
                    {{-2.9f, 0.28f}, {-2.7f, 0.34f}, {0.8f, 0.30f}, {2.6f, 0.16f}, {2.95f, 0.0f}},
                    {{-2.9f, 1.14f}, {-2.5f, 1.26f}, {2.4f, 1.25f}, {2.95f, 1.08f}},
                    0.16f, 0.8f, -0.15f, -0.85f, -2.3f, 0.98f, 0.3f, false};
        case 3:  // muscle car: long bonnet, short deck
            return {-2.95f, 2.98f,
                    {{-2.95f, -0.45f}, {-2.75f, -0.68f}, {2.8f, -0.68f}, {2.98f, -0.45f}},
                    {{-2.95f, 0.40f}, {-2.8f, 0.47f}, {0.55f, 0.46f}, {2.8f, 0.40f}, {2.98f, 0.20f}},
                    {{-2.95f, 1.18f}, {-2.6f, 1.28f}, {2.6f, 1.28f}, {2.98f, 1.16f}},
                    0.12f, 0.55f, -0.25f, -1.15f, -1.75f, 1.12f, 0.22f, true};
        case 4:  // estate, tall and square
            return {-2.75f, 2.85f,
                    {{-2.75f, -0.40f}, {-2.55f, -0.62f}, {2.6f, -0.62f}, {2.85f, -0.42f}},
                    {{-2.75f, 0.48f}, {-2.6f, 0.52f}, {1.1f, 0.52f}, {2.6f, 0.40f}, {2.85f, 0.20f}},
                    {{-2.75f, 1.16f}, {-2.5f, 1.25f}, {2.5f, 1.25f}, {2.85f, 1.12f}},
                    0.14f, 1.1f, 0.45f, -2.3f, -2.55f, 1.32f, 0.16f, false};
        default:  // wedge-nosed supercar
            return {-2.9f, 2.95f,
                    {{-2.9f, -0.52f}, {-2.7f, -0.74f}, {2.75f, -0.76f}, {2.95f, -0.62f}},
                    {{-2.9f, 0.34f}, {-2.6f, 0.36f}, {-1.9f, 0.28f}, {1.0f, 0.26f}, {2.2f, 0.16f}, {2.95f, -0.18f}},
                    {{-2.9f, 1.18f}, {-2.4f, 1.28f}, {2.2f, 1.26f}, {2.95f, 1.0f}},
                    0.16f, 1.0f, 0.05f, -0.7f, -1.9f, 0.86f, 0.34f, false};
    }
}

MeshCorner Corner(Vec3 position, Vec3 normal, float s, float t) {
    MeshCorner corner;
    corner.position = position;
    corner.normal = normal;
    corner.s = s;
    corner.t = t;
    return corner;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A position inside a texture rectangle.
float U(const UvRect& r, float t) { return Lerp(r.u0, r.u1, t); }
float V(const UvRect& r, float t) { return Lerp(r.v0, r.v1, t); }

// The lower body: a loft of six-point sections, bottom right, side top right, roof edge right, and
// mirrored to the left, with the underside raised into an arch over each wheel.
void Loft(MeshBuilder& mesh, int paint, int dark, int front, int rear, const BodyShape& body, int shape) {
    const float wheelXs[2] = {CarFrontWheelX(shape), CarRearWheelX(shape)};
    std::vector<float> stations;
    const int count = static_cast<int>(std::ceil((body.front - body.rear) / STATION_STEP));
    for (int i = 0; i <= count; ++i) stations.push_back(body.rear + (body.front - body.rear) * i / count);
    const int n = static_cast<int>(stations.size());

    std::vector<std::vector<Vec3>> sections(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float x = stations[static_cast<size_t>(i)];
        float bottom = Profile(body.bottom, x);  // raised below into the arches
        for (float wheelX : wheelXs) {
            const float dx = x - wheelX;
            if (std::fabs(dx) < ARCH_RADIUS)
                bottom = std::max(bottom, CAR_WHEEL_CENTRE_Y + std::sqrt(ARCH_RADIUS * ARCH_RADIUS - dx * dx));
        }
        const float top = Profile(body.top, x);
        bottom = std::min(bottom, top - 0.12f);  // an arch never breaks through the bonnet
        const float hw = Profile(body.halfWidth, x);
        const float c = std::min(body.chamfer, 0.4f * (top - bottom));
        sections[static_cast<size_t>(i)] = {{x, bottom, hw},       {x, top - c, hw},  {x, top, hw - c},
                                            {x, top, -(hw - c)},   {x, top - c, -hw}, {x, bottom, -hw}};
    }
    // Which texture each of the six faces round the section takes.
    const int faceGroup[6] = {paint, paint, paint, paint, paint, dark};
    for (int i = 0; i + 1 < n; ++i) {
        for (int f = 0; f < 6; ++f) {
            const int g = (f + 1) % 6;
            MeshCorner c[4];
            const int si[4] = {i, i, i + 1, i + 1};
            const int pi[4] = {f, g, g, f};
            for (int k = 0; k < 4; ++k) {
                const int s = si[k];
                const std::vector<Vec3>& section = sections[static_cast<size_t>(s)];
                const Vec3 p = section[static_cast<size_t>(pi[k])];
                const std::vector<Vec3>& before = sections[static_cast<size_t>(std::max(0, s - 1))];
                const std::vector<Vec3>& after = sections[static_cast<size_t>(std::min(n - 1, s + 1))];
                const Vec3 along = after[static_cast<size_t>(pi[k])] - before[static_cast<size_t>(pi[k])];
                const Vec3 across = section[static_cast<size_t>(g)] - section[static_cast<size_t>(f)];
                // The normals point away from the middle of their own section.
                Vec3 middle;
                for (const Vec3& q : section) middle = middle + q * (1.0f / 6.0f);
                Vec3 normal = Normalized(Cross(along, across));
                if (Dot(normal, p - Vec3{p.x, middle.y, middle.z}) < 0.0f) normal = normal * -1.0f;
                const float alongT = (p.x - body.rear) / (body.front - body.rear);
                float s0, t0;
                if (f == 2) {  // the top, between the roof edges
                    s0 = U(CAR_UV_TOP, alongT);
                    t0 = V(CAR_UV_TOP, 0.5f + p.z / 2.6f);
                } else if (f == 5) {
                    s0 = U(CAR_UV_DARK, alongT);
                    t0 = V(CAR_UV_DARK, 0.5f + p.z / 2.6f);
                } else {  // sides and chamfers: each side has its own picture, read from outside,
                    // from the sill (arches left out) to the waist at every station
                    const bool right = f < 2;
                    const UvRect& r = right ? CAR_UV_RIGHT : CAR_UV_LEFT;
                    const float sill = Profile(body.bottom, p.x), waist = Profile(body.top, p.x);
                    s0 = U(r, right ? alongT : 1.0f - alongT);
                    t0 = V(r, std::min(1.0f, std::max(0.0f, (p.y - sill) / (waist - sill))));
                }
                c[k] = Corner(p, normal, s0, t0);
            }
            mesh.Quad(faceGroup[f], c[0], c[1], c[2], c[3]);
        }
    }
    // End caps, fanned from the section's middle.
    for (int end = 0; end < 2; ++end) {
        const std::vector<Vec3>& section = sections[static_cast<size_t>(end == 0 ? 0 : n - 1)];
        const UvRect& r = end == 0 ? CAR_UV_REAR : CAR_UV_FRONT;
        const Vec3 normal = {end == 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
        Vec3 middle;
        for (const Vec3& p : section) middle = middle + p;
        middle = middle * (1.0f / 6.0f);
        const float yBottom = std::min(section[0].y, section[5].y), yTop = section[2].y;
        const float hw = section[0].z;
        auto uv = [&](const Vec3& p) {
            // Both ends are pictured as seen from outside: from the front, +z is on the viewer's left.
            const float across = end == 0 ? 0.5f + p.z / (2.0f * hw) : 0.5f - p.z / (2.0f * hw);
            return Corner(p, normal, U(r, across), V(r, (p.y - yBottom) / (yTop - yBottom)));
        };
        for (int f = 0; f < 6; ++f) mesh.Triangle(end == 0 ? rear : front, uv(middle), uv(section[static_cast<size_t>(f)]), uv(section[static_cast<size_t>((f + 1) % 6)]));
    }
}

// The glasshouse on the waist: windscreen, roof, rear window and the side windows.
void Glasshouse(MeshBuilder& mesh, int glass, int paint, const BodyShape& body) {
    const float footFront = Profile(body.top, body.screenFoot) - 0.01f;
    const float footRear = Profile(body.top, body.rearFoot) - 0.01f;
    const float waist = std::min(Profile(body.halfWidth, body.screenFoot), Profile(body.halfWidth, body.rearFoot));
    const float baseHalf = waist - body.chamfer - 0.02f;
    const float roofHalf = baseHalf - body.tumblehome;
    const Vec3 fr = {body.screenFoot, footFront, baseHalf}, fl = {body.screenFoot, footFront, -baseHalf};
    const Vec3 tfr = {body.roofFront, body.roofY, roofHalf}, tfl = {body.roofFront, body.roofY, -roofHalf};
    const Vec3 tbr = {body.roofBack, body.roofY, roofHalf}, tbl = {body.roofBack, body.roofY, -roofHalf};
    const Vec3 br = {body.rearFoot, footRear, baseHalf}, bl = {body.rearFoot, footRear, -baseHalf};
    const Vec3 centre = {0.5f * (body.screenFoot + body.rearFoot), 0.5f * (footFront + body.roofY), 0.0f};
    auto quad = [&](int group, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& r, bool flipU) {
        Vec3 normal = Normalized(Cross(b - a, d - a));
        if (Dot(normal, (a + c) * 0.5f - centre) < 0.0f) normal = normal * -1.0f;
        const float u0 = flipU ? 1.0f : 0.0f, u1 = flipU ? 0.0f : 1.0f;
        mesh.Quad(group, Corner(a, normal, U(r, u0), V(r, 0)), Corner(b, normal, U(r, u1), V(r, 0)),
                  Corner(c, normal, U(r, u1), V(r, 1)), Corner(d, normal, U(r, u0), V(r, 1)));
    };
    // The glass picture holds a windscreen and a side window, each in a painted frame.
    const UvRect screen = {CAR_UV_GLASS.u0, CAR_UV_GLASS.v0, CAR_UV_GLASS.u0 + 0.125f, CAR_UV_GLASS.v1};
    const UvRect side = {CAR_UV_GLASS.u0 + 0.125f, CAR_UV_GLASS.v0, CAR_UV_GLASS.u1, CAR_UV_GLASS.v1};
    quad(glass, fl, fr, tfr, tfl, screen, false);
    quad(glass, br, bl, tbl, tbr, screen, false);
    quad(glass, br, fr, tfr, tbr, side, false);
    quad(glass, fl, bl, tbl, tfl, side, false);
    // The roof takes the top picture the way the bonnet does: along x, across z.
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    auto roofCorner = [&](Vec3 p) {
        return Corner(p, up, U(CAR_UV_TOP, (p.x - body.rear) / (body.front - body.rear)), V(CAR_UV_TOP, 0.5f + p.z / 2.6f));
    };
    mesh.Quad(paint, roofCorner(tbl), roofCorner(tbr), roofCorner(tfr), roofCorner(tfl));
}

void Part(MeshBuilder& mesh, int group, Vec3 centre, Vec3 half) {
    AddBox(mesh, group, centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half, CAR_UV_TRIM.u0, CAR_UV_TRIM.v0,
           CAR_UV_TRIM.u1, CAR_UV_TRIM.v1);
}

void PaintedPart(MeshBuilder& mesh, int group, Vec3 centre, Vec3 half) {
    AddBox(mesh, group, centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half, CAR_UV_TOP.u0 + 0.2f, CAR_UV_TOP.v0 + 0.1f,
           CAR_UV_TOP.u0 + 0.3f, CAR_UV_TOP.v0 + 0.15f);
}

Rgb C(int hex) { return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f}; }

// Paint, second colour, rim colour of each model.
constexpr int LOOKS[CAR_MODEL_TOTAL][3] = {
    {0xC8281E, 0x1A1A1A, 0xC0C4C8}, {0x2350B4, 0x1A1A1A, 0xC0C4C8}, {0xB4B8BE, 0x303438, 0xC0C4C8},
    {0x1E6E3C, 0x1A1A1A, 0xC0C4C8}, {0xE6E6E2, 0x303438, 0xC0C4C8}, {0xE6B414, 0x1A1A1A, 0xC0C4C8},
    {0x141416, 0xD4AA3C, 0xD4AA3C}, {0x6E1420, 0xE8DCC0, 0xE0E0E0}, {0x148C8C, 0xF0F0F0, 0xE0E0E0},
    {0xF06414, 0x141414, 0x202020}, {0x14285A, 0xC0C4CC, 0xC0C4CC}, {0x5A1E82, 0xD4AA3C, 0xD4AA3C},
    {0xF0F0F0, 0xD21E1E, 0xD21E1E}, {0x1E46C8, 0xF0F0F0, 0xF0F0F0}, {0x141414, 0x78E628, 0x78E628},
    {0xF0C814, 0x141414, 0x141414}, {0xD21E1E, 0xF0F0F0, 0xF0F0F0}, {0x3C4046, 0xF07814, 0xF07814},
};

}  // namespace

float CarFrontWheelX(int shape) { return FRONT_AXLES[shape % CAR_SHAPE_COUNT] * AXLE_SCALE; }
float CarRearWheelX(int shape) { return -REAR_AXLES[shape % CAR_SHAPE_COUNT] * AXLE_SCALE; }

CarLook CarLookOf(int model) {
    CarLook look;
    model = ((model % CAR_MODEL_TOTAL) + CAR_MODEL_TOTAL) % CAR_MODEL_TOTAL;
    look.shape = model % CAR_SHAPE_COUNT;
    look.trim = model / CAR_SHAPE_COUNT;
    look.paint = C(LOOKS[model][0]);
    look.second = C(LOOKS[model][1]);
    look.rim = C(LOOKS[model][2]);
    look.number = model + 1;
    return look;
}

std::string CarPaintTexture(int model) { return "base/cars/" + std::to_string(model + 1) + "/paint.bmp"; }
std::string CarWheelTexture(int model) { return "base/cars/" + std::to_string(model + 1) + "/wheel.bmp"; }

void BuildCarBody(int model, MeshBuilder& mesh) {
    const CarLook look = CarLookOf(model);
    const BodyShape body = Shape(look.shape);
    const std::string texture = CarPaintTexture(model);
    // One material for the whole body: every group shows a part of the same paint picture.
    const int material = mesh.AddMaterial(MakeMaterial("paint", texture));
    const int paint = mesh.AddGroupWithMaterial("body", material);
    const int dark = mesh.AddGroupWithMaterial("underside", material);
    const int front = mesh.AddGroupWithMaterial("front", material);
    const int rear = mesh.AddGroupWithMaterial("rear", material);
    const int glass = mesh.AddGroupWithMaterial("glass", material);
    const int trim = mesh.AddGroupWithMaterial("trim", material);
    Loft(mesh, paint, dark, front, rear, body, look.shape);
    Glasshouse(mesh, glass, paint, body);

    // Mirrors at the windscreen's foot.
    const float mirrorY = Profile(body.top, body.screenFoot) + 0.12f;
    const float mirrorZ = Profile(body.halfWidth, body.screenFoot) + 0.05f;
    for (float side : {1.0f, -1.0f}) Part(mesh, trim, {body.screenFoot - 0.15f, mirrorY, side * mirrorZ}, {0.1f, 0.08f, 0.1f});
    if (look.trim >= 1 && (body.scoop || look.shape == 1 || look.shape == 0)) {
        const float x = 0.5f * (body.screenFoot + body.front) - 0.1f;
        PaintedPart(mesh, trim, {x, Profile(body.top, x) + 0.06f, 0.0f}, {0.35f, 0.07f, 0.3f});
    }
    if (look.shape == 4 && look.trim >= 1) {  // roof rails on the estate
        for (float side : {1.0f, -1.0f})
            Part(mesh, trim, {0.5f * (body.roofFront + body.roofBack), body.roofY + 0.06f,
                              side * (Profile(body.halfWidth, 0.0f) - body.chamfer - body.tumblehome - 0.1f)},
                 {0.5f * (body.roofFront - body.roofBack) - 0.1f, 0.04f, 0.04f});
    }
    if (look.trim == 2) {  // a rear wing on two posts
        const float x = body.rear + 0.35f;
        const float deck = Profile(body.top, x);
        const float span = Profile(body.halfWidth, x) - 0.05f;
        Part(mesh, trim, {x, deck + 0.42f, 0.0f}, {0.22f, 0.035f, span});
        for (float side : {0.6f, -0.6f}) Part(mesh, trim, {x + 0.05f, deck + 0.2f, side}, {0.08f, 0.2f, 0.04f});
        for (float side : {1.0f, -1.0f}) Part(mesh, trim, {x, deck + 0.36f, side * span}, {0.24f, 0.1f, 0.02f});
    }
}

void BuildCarWheel(int model, MeshBuilder& mesh) {
    const std::string texture = CarWheelTexture(model);
    const int material = mesh.AddMaterial(MakeMaterial("wheel", texture));
    const int tyre = mesh.AddGroupWithMaterial("tyre", material);
    const int rim = mesh.AddGroupWithMaterial("rim", material);
    constexpr int SEGMENTS = 20;
    const float r = CAR_WHEEL_RADIUS, hw = CAR_WHEEL_HALF_WIDTH;
    const float shoulder = r - 0.04f, rimRadius = 0.29f, rimInset = 0.05f;
    // Rings across the tread: (radius, z), from the inner face to the outer one.
    const float ringR[4] = {shoulder, r, r, shoulder};
    const float ringZ[4] = {-hw, -hw + 0.05f, hw - 0.05f, hw};
    auto point = [](float angle, float radius, float z) { return Vec3{radius * std::cos(angle), radius * std::sin(angle), z}; };
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a0 = 2.0f * WORLD_PI * i / SEGMENTS, a1 = 2.0f * WORLD_PI * (i + 1) / SEGMENTS;
        const float t0 = static_cast<float>(i) / SEGMENTS, t1 = static_cast<float>(i + 1) / SEGMENTS;
        for (int k = 0; k < 3; ++k) {
            const float across0 = static_cast<float>(k) / 3.0f, across1 = static_cast<float>(k + 1) / 3.0f;
            const Vec3 n0 = Normalized(Vec3{std::cos(a0), std::sin(a0), (k == 0 ? -0.6f : (k == 2 ? 0.6f : 0.0f))});
            const Vec3 n1 = Normalized(Vec3{std::cos(a1), std::sin(a1), (k == 0 ? -0.6f : (k == 2 ? 0.6f : 0.0f))});
            mesh.Quad(tyre, Corner(point(a0, ringR[k], ringZ[k]), n0, U(WHEEL_UV_TREAD, across0), V(WHEEL_UV_TREAD, t0)),
                      Corner(point(a0, ringR[k + 1], ringZ[k + 1]), n0, U(WHEEL_UV_TREAD, across1), V(WHEEL_UV_TREAD, t0)),
                      Corner(point(a1, ringR[k + 1], ringZ[k + 1]), n1, U(WHEEL_UV_TREAD, across1), V(WHEEL_UV_TREAD, t1)),
                      Corner(point(a1, ringR[k], ringZ[k]), n1, U(WHEEL_UV_TREAD, across0), V(WHEEL_UV_TREAD, t1)));
        }
        // Disc texture coordinates: the picture's middle at the axle.
        auto disc = [&](const UvRect& rect, float angle, float radius) {
            return std::pair<float, float>{U(rect, 0.5f + 0.5f * radius / r * std::cos(angle)),
                                           V(rect, 0.5f + 0.5f * radius / r * std::sin(angle))};
        };
        const Vec3 out = {0, 0, 1}, in = {0, 0, -1};
        // Outer face: the tyre wall, the rim's lip stepping in, the rim.
        auto ring = [&](int group, const UvRect& rect, float rOuter, float zOuter, float rInner, float zInner, Vec3 n) {
            const auto o0 = disc(rect, a0, rOuter), o1 = disc(rect, a1, rOuter);
            const auto i0 = disc(rect, a0, rInner), i1 = disc(rect, a1, rInner);
            mesh.Quad(group, Corner(point(a0, rOuter, zOuter), n, o0.first, o0.second),
                      Corner(point(a1, rOuter, zOuter), n, o1.first, o1.second),
                      Corner(point(a1, rInner, zInner), n, i1.first, i1.second),
                      Corner(point(a0, rInner, zInner), n, i0.first, i0.second));
        };
        ring(tyre, WHEEL_UV_SIDE, shoulder, hw, rimRadius, hw, out);
        ring(rim, WHEEL_UV_RIM, rimRadius, hw, rimRadius - 0.02f, hw - rimInset, Normalized(Vec3{std::cos(a0), std::sin(a0), 0.3f}));
        const auto c = disc(WHEEL_UV_RIM, 0.0f, 0.0f);
        const auto e0 = disc(WHEEL_UV_RIM, a0, rimRadius - 0.02f), e1 = disc(WHEEL_UV_RIM, a1, rimRadius - 0.02f);
        mesh.Triangle(rim, Corner({0, 0, hw - rimInset + 0.02f}, out, c.first, c.second),
                      Corner(point(a0, rimRadius - 0.02f, hw - rimInset), out, e0.first, e0.second),
                      Corner(point(a1, rimRadius - 0.02f, hw - rimInset), out, e1.first, e1.second));
        // Inner face: a plain disc of tyre wall.
        const auto w0 = disc(WHEEL_UV_SIDE, a0, shoulder), w1 = disc(WHEEL_UV_SIDE, a1, shoulder);
        const auto wc = disc(WHEEL_UV_SIDE, 0.0f, 0.0f);
        mesh.Triangle(tyre, Corner({0, 0, -hw}, in, wc.first, wc.second), Corner(point(a0, shoulder, -hw), in, w0.first, w0.second),
                      Corner(point(a1, shoulder, -hw), in, w1.first, w1.second));
    }
}
