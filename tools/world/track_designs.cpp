// The fifteen circuits. Corners are given from the start grid (+x ahead, +z to the driver's right).
#include "tools/world/track_designs.h"

#include <initializer_list>

#include "race/start_grid.h"

namespace {

// The grid's four slots stand 4.5 apart from slot 0's point; the road is centred on the row, and
// the cars' centres stand 0.8 above it.
constexpr float GRID_ROW_CENTRE = 1.5f * START_GRID_SPACING;
constexpr float GRID_RIDE_HEIGHT = 0.8f;

// A corner of the circuit's outline relative to the centre of the grid row, with the radius of its
// bend.
struct Corner {
    float dx, dz, radius;
};

// A rise in the road, or a dip when the height is negative, as in Harbour's second entry.
struct Hill {
    float centre, halfLength, height;
};

// Takes 0xRRGGBB and gives each part as 0 to 1: 0xFFB060 becomes 1.0, 0.69 and 0.38.
Rgb C(int hex) { return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f}; }

// The circuit is drawn at `scale`: the long ones smaller, so that a computer car's four laps stay
// well inside ten minutes even at slow frame rates.
TrackDesign Design(int number, const char* name, float width, std::initializer_list<Corner> corners,
                   std::initializer_list<Hill> hills, float scale = 1.0f) {
    TrackDesign design;
    design.number = number;
    design.name = name;
    // Depends on the number alone, so a track comes out the same on every build: track 1 gets 7919
    // + 17 = 7936.
    design.seed = 7919u * static_cast<uint32_t>(number) + 17u;
    const neV3 grid = StartGridPosition(number);
    // Slot 0 stands at one end of the row, so the road's centre lies 1.5 spacings along z, 6.75
    // units, from it. The slots painted by the track builder sit at the matching offsets from 6.75
    // to -6.75.
    design.road.origin = {grid.x, grid.z + GRID_ROW_CENTRE};
    // The grid point is a car's centre, so the road surface lies the ride height below it.
    design.road.originHeight = grid.y - GRID_RIDE_HEIGHT;
    design.road.width = width;
    // Scaled about the first corner, behind the grid, so the start straight keeps its room.
    const Corner& first = *corners.begin();
    // The list must hold at least one corner, as the first is the fixed point of the scaling.
    // Harbour's second corner, 1600 ahead of the first at scale 0.918, moves from 1100 to 968.8,
    // and its radius shrinks from 300 to 275.4.
    for (const Corner& corner : corners) {
        const float dx = first.dx + (corner.dx - first.dx) * scale, dz = first.dz + (corner.dz - first.dz) * scale;
        design.road.corners.push_back({{design.road.origin.x + dx, design.road.origin.z + dz}, corner.radius * scale});
    }
    // Place and length shrink with the circuit so that a hill stays on the same stretch of road,
    // but its height does not: Harbour's first hill moves from 1700 to 1560.6 and still rises 8. A
    // smaller scale therefore makes slopes steeper.
    for (const Hill& hill : hills) design.road.hills.push_back({hill.centre * scale, hill.halfLength * scale, hill.height});
    return design;
}

// The rows of DRESSINGS are filled in by position, so the order of these fields is part of the
// table. Moving or inserting a field means changing each row to match, or colours and sizes land
// in the wrong place.
struct Dressing {
    int lampA, lampB;          // lamp colours, 0xRRGGBB
    float low, high, gap;      // blocks
    int laneLines;
    int asphalt, marking, kerbA, kerbB, wall, wallBand, pavement, ground, roof;
    int facades[4];
    int window;
};

// Sets only the look of a design that Design has already laid out; road, name and seed stay as
// they are.
void Dress(TrackDesign& design, const Dressing& d) {
    // lampA lights the driver's left and lampB the right, as the track builder picks the colour by
    // side. Rows that give the same value twice have one colour on both sides.
    design.lampColours[0] = C(d.lampA);
    design.lampColours[1] = C(d.lampB);
    design.buildingLow = d.low;
    design.buildingHigh = d.high;
    design.buildingGap = d.gap;
    design.laneLines = d.laneLines;
    TrackPalette& p = design.palette;
    p.asphalt = C(d.asphalt);
    p.marking = C(d.marking);
    p.kerbA = C(d.kerbA);
    p.kerbB = C(d.kerbB);
    p.wall = C(d.wall);
    p.wallBand = C(d.wallBand);
    p.pavement = C(d.pavement);
    p.ground = C(d.ground);
    p.roof = C(d.roof);
    for (int i = 0; i < 4; ++i) p.facades[i] = C(d.facades[i]);
    p.window = C(d.window);
}

// Lamps, blocks, lanes, then the colours of asphalt, markings, kerbs, wall, pavement, ground, roofs,
// facades and windows.
const Dressing DRESSINGS[WORLD_TRACK_COUNT] = {
    {0xFFB060, 0xFFB060, 12, 45, 0.15f, 1, 0x3A3D44, 0xF2F0E6, 0xD42A2A, 0xF4F4F4, 0x9A9A96, 0x2A5AA8,
     0x807A72, 0x2E3A2A, 0x3A3634, {0x8C3B2E, 0xA0522D, 0x6E6A64, 0xB08A62}, 0xFFD68A},
    {0xFFD070, 0xFFD070, 8, 26, 0.1f, 1, 0x4A4642, 0xF0E6C8, 0xF0C020, 0x202020, 0xB8A27A, 0x7A2020,
     0x9A8A70, 0x3A3424, 0x5A3A2A, {0xC8B48A, 0xB08C50, 0xD8C8A8, 0x9C6A40}, 0xFFCF78},
    {0xE8F0FF, 0xE8F0FF, 10, 35, 0.2f, 1, 0x383C42, 0xE8ECF0, 0x2060C8, 0xF0F0F0, 0x8A9490, 0x1E7A50,
     0x7C8480, 0x263428, 0x2E3438, {0x5A7A7A, 0x707C84, 0x4A5A64, 0x88948C}, 0xF2F0D8},
    {0xFFF2D8, 0xFFC860, 20, 70, 0.1f, 2, 0x34363A, 0xFFFFFF, 0xC82020, 0xF8F8F8, 0xC8C4B8, 0xB89A40,
     0x9C968A, 0x2C3428, 0x403C38, {0xE0DCD0, 0xCFC4A8, 0xB8B4AC, 0xD8CCB0}, 0xFFE0A0},
    {0xA8FFD0, 0xA8FFD0, 10, 40, 0.2f, 1, 0x363A3A, 0xE0F0E8, 0x18A050, 0xF0F0F0, 0x8C9490, 0x20806A,
     0x788480, 0x22342A, 0x2A3230, {0x5C6C7C, 0x7A8A96, 0x46525E, 0x6A7480}, 0xE8FFE0},
    {0xFF9050, 0xFF70B0, 8, 22, 0.15f, 1, 0x45403C, 0xFFF0D0, 0xF07818, 0x181818, 0xB09070, 0xA03080,
     0xA08870, 0x3C3020, 0x6A3A30, {0xE89060, 0x60A8C8, 0xE0C060, 0xB070A8}, 0xFFC880},
    {0xC8DCFF, 0xC8DCFF, 30, 90, 0.15f, 2, 0x2E3036, 0xF0F4FF, 0x2050D0, 0xF0D020, 0x8890A0, 0x2040A0,
     0x707888, 0x202830, 0x262A32, {0x2A3A5A, 0x3A4A6A, 0x50607A, 0x283040}, 0xC8E0FF},
    {0xFFB848, 0xFFB848, 8, 30, 0.25f, 1, 0x403C38, 0xF0E8D8, 0xD02020, 0xF0C020, 0xA89C88, 0x704020,
     0x8C8070, 0x343A22, 0x4A3A30, {0x9C8C74, 0xB4A488, 0x847460, 0xA89070}, 0xFFD890},
    {0xFFA040, 0xFFA040, 10, 28, 0.3f, 1, 0x3C3C3C, 0xF0D040, 0xF0C000, 0x202020, 0x8A8680, 0xC06010,
     0x76726C, 0x2C2C28, 0x3A3836, {0x8A4A30, 0x6A6E72, 0x7C5C40, 0x54585C}, 0xFFC070},
    {0xE0D0FF, 0xFFFFFF, 40, 100, 0.1f, 2, 0x2C2C34, 0xFFFFFF, 0x7030C0, 0xF4F4F4, 0x9090A0, 0x6030A0,
     0x7C7884, 0x1E2428, 0x24242C, {0x202838, 0x303448, 0x403C58, 0x1C2030}, 0xD8E4FF},
    {0x90F0FF, 0xFFFFFF, 15, 50, 0.2f, 1, 0x383A3E, 0xE8F4F8, 0x10B0D0, 0xF0F0F0, 0x9A9C9C, 0x107890,
     0x84888A, 0x283430, 0x303436, {0x9A9A96, 0x7A7E80, 0xB0ACA4, 0x686C70}, 0xF0F4E0},
    {0xFF6050, 0xFFFFFF, 10, 35, 0.15f, 1, 0x3A3A3E, 0xFFFFFF, 0xE02020, 0xFFFFFF, 0xA0A0A0, 0xC02020,
     0x8A847C, 0x2E3828, 0x3C3432, {0x8E3A2C, 0x9A5440, 0x7A3428, 0xA86A50}, 0xFFD080},
    {0xFFE8C0, 0xFFE8C0, 15, 45, 0.15f, 1, 0x3E3E40, 0xF8F8F0, 0x20A040, 0xF8F8F8, 0xB4AE9C, 0x2A7A3A,
     0x9A9484, 0x2E3A26, 0x443C34, {0xC8BC9C, 0xB4A684, 0xD4CCB4, 0xA89878}, 0xFFE4A8},
    {0xFF9C40, 0xFFD080, 8, 25, 0.2f, 2, 0x40403E, 0xF4F0E4, 0x1A58C0, 0xF4F4F4, 0xB8B0A0, 0x1A58C0,
     0xA09888, 0x2C3424, 0x7A3C30, {0xE0A070, 0x70A0C0, 0xE8D080, 0xC07070}, 0xFFD490},
    {0xFFFFFF, 0xFFE0B0, 20, 80, 0.1f, 2, 0x303236, 0xFFFFFF, 0xE01818, 0xFFFFFF, 0xB0B0B4, 0xE01818,
     0x8C8C90, 0x263024, 0x2C2C30, {0x3A4658, 0xA8A8A8, 0x5A4A40, 0x8090A0}, 0xF8E8C0},
};

// Corners are listed in driving order and the last joins back to the first. In each circuit the
// first two have dz 0, one behind the grid and one ahead, so the start straight runs through the
// grid along x. A new circuit must keep to this.
std::vector<TrackDesign> MakeDesigns() {
    std::vector<TrackDesign> designs;
    designs.reserve(WORLD_TRACK_COUNT);

    designs.push_back(Design(1, "Harbour", 22,
        {{-500, 0, 300}, {1100, 0, 300}, {1100, 1000, 300}, {-500, 1000, 300}},
        {{1700, 300, 8}, {3700, 300, -4}}, 0.918f));
    // Negative dz lies to the driver's left, so this circuit turns left after the start straight,
    // where Harbour turns right.
    designs.push_back(Design(2, "Old Town", 21,
        {{-450, 0, 300}, {1000, 0, 300}, {1000, -1200, 300}, {400, -1200, 250}, {400, -650, 250}, {-450, -650, 300}},
        {{1300, 220, 6}, {2900, 250, 9}}, 0.980f));
    designs.push_back(Design(3, "Canal", 22,
        {{-400, 0, 300}, {1300, 0, 300}, {1700, 400, 300}, {1300, 800, 300}, {-400, 800, 300}},
        {{2100, 240, 7}}, 0.894f));
    designs.push_back(Design(4, "Boulevard", 24,
        {{-400, 0, 300}, {1300, 0, 300}, {800, 1200, 300}, {-400, 1200, 300}},
        {{2000, 320, 10}}, 0.888f));
    // No scale is given, so the corners, radii and hills are used at the size written here. The
    // first hill is a dip of 6.
    designs.push_back(Design(5, "Riverside", 23,
        {{-700, 0, 300}, {1300, 0, 320}, {350, -1400, 320}},
        {{1500, 260, -6}, {3300, 280, 8}}));
    designs.push_back(Design(6, "Market", 21,
        {{-400, 0, 300}, {650, 0, 300}, {650, 600, 280}, {1250, 600, 280}, {1250, 1200, 300}, {-400, 1200, 300}},
        {{1700, 220, 6}}, 0.809f));
    // An eight-cornered ring driven to the left, with sides of 900, 700 and about 636 before
    // scaling.
    designs.push_back(Design(7, "Ring Road", 24,
        {{-200, 0, 300}, {700, 0, 300}, {1150, -450, 300}, {1150, -1150, 300}, {700, -1600, 300},
         {-200, -1600, 300}, {-650, -1150, 300}, {-650, -450, 300}},
        {{1700, 300, 9}, {3600, 300, 7}}, 0.789f));
    designs.push_back(Design(8, "Serpentine", 22,
        {{-400, 0, 300}, {700, 0, 300}, {1100, 400, 260}, {700, 800, 260}, {1100, 1200, 260}, {700, 1600, 300},
         {-400, 1600, 300}},
        {{1500, 260, 10}, {3600, 260, 8}}, 0.799f));
    // Six almost equal sides, 800 or about 798 long before scaling.
    designs.push_back(Design(9, "Docks", 23,
        {{-300, 0, 300}, {500, 0, 300}, {900, 690, 300}, {500, 1380, 300}, {-300, 1380, 300}, {-700, 690, 300}},
        {{1400, 220, 5}, {3300, 200, 4}}, 0.914f));
    designs.push_back(Design(10, "Tower Ring", 24,
        {{-900, 0, 300}, {900, 0, 300}, {0, 1500, 300}},
        {{1300, 260, 8}, {2600, 260, 8}}));
    designs.push_back(Design(11, "Bridges", 21,
        {{-450, 0, 300}, {1450, 0, 300}, {1450, -650, 300}, {350, -650, 260}, {0, -1050, 260}, {-450, -1050, 300}},
        {{900, 300, 10}, {2600, 260, 8}}, 0.755f));
    // The chicanes are the pairs of corners of radius 400, which shift the road sideways by only
    // 100: from dz 0 to 100 on the way out, and from 1000 to 900 on the way back.
    designs.push_back(Design(12, "Chicanes", 22,
        {{-400, 0, 300}, {500, 0, 400}, {700, 100, 400}, {1300, 100, 300}, {1300, 1000, 300}, {400, 1000, 400},
         {200, 900, 400}, {-400, 900, 300}},
        {{2300, 250, 7}}, 0.943f));
    designs.push_back(Design(13, "Avenue", 21,
        {{-300, 0, 300}, {1500, 0, 300}, {1150, 750, 300}, {-650, 750, 300}},
        {{1000, 300, 8}, {2900, 300, 10}}, 0.957f));
    designs.push_back(Design(14, "Old Port", 23,
        {{-300, 0, 300}, {900, 0, 300}, {1250, -750, 300}, {450, -1300, 300}, {-550, -750, 300}},
        {{1500, 260, 9}, {3200, 220, -5}}, 0.919f));
    designs.push_back(Design(15, "Grand Prix", 22,
        {{-400, 0, 300}, {900, 0, 300}, {1300, 400, 300}, {1300, 1300, 300}, {500, 1300, 300}, {200, 1000, 300},
         {-400, 1000, 300}},
        {{2300, 260, 8}}, 0.796f));
    // The row is found by the track's number, not by its place in the list, so track 1 takes row
    // 0. Each number must have its row in DRESSINGS, or the index runs past the table's end.
    for (TrackDesign& design : designs) Dress(design, DRESSINGS[design.number - 1]);
    return designs;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing. Waiting for that call also means StartGridPosition is not
// used while other globals are still being set up.
const std::vector<TrackDesign>& TrackDesigns() {
    static const std::vector<TrackDesign> designs = MakeDesigns();
    return designs;
}
