// A plain test track collision model: a flat walled road loop under the first track's start grid.
#include <cmath>
#include <string>

#include "tools/datagen.h"
#include "tools/formats/ms3d_writer.h"

namespace {

struct Point {
    float x, y, z;
};

// The first track's grid puts the cars' centres 0.8 above the road at y -7.4.
constexpr float ROAD_Y = -8.2f;
constexpr float GROUND_Y = -20.0f;
constexpr float WALL_HEIGHT = 4.0f;
constexpr float WALL_THICKNESS = 2.0f;
constexpr float ROAD_CELL = 10.0f;
constexpr float GROUND_CELL = 100.0f;
// Outer and inner edges of the road loop; the start straight runs along +x at z 95..165.
constexpr float OUTER_X0 = -260.0f, OUTER_X1 = 160.0f, OUTER_Z0 = 95.0f, OUTER_Z1 = 445.0f;
constexpr float INNER_X0 = -190.0f, INNER_X1 = 90.0f, INNER_Z0 = 165.0f, INNER_Z1 = 375.0f;

class TrackBuilder {
public:
    Ms3dModelData model;

    TrackBuilder() { model.groups.resize(1); model.groups[0].name = "collision"; }

    // A quad whose triangles face along outward.
    void Quad(Point a, Point b, Point c, Point d, Point outward) {
        Point n = Normal(a, b, c);
        if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0.0f) {
            Quad(a, d, c, b, outward);
            return;
        }
        Triangle(a, b, c, n);
        Triangle(a, c, d, n);
    }

    // A flat horizontal area facing up, cut into square cells.
    void Floor(float x0, float x1, float z0, float z1, float y, float cell) {
        int nx = static_cast<int>(std::ceil((x1 - x0) / cell));
        int nz = static_cast<int>(std::ceil((z1 - z0) / cell));
        for (int j = 0; j < nz; ++j)
            for (int i = 0; i < nx; ++i) {
                float ax = x0 + (x1 - x0) * i / nx, bx = x0 + (x1 - x0) * (i + 1) / nx;
                float az = z0 + (z1 - z0) * j / nz, bz = z0 + (z1 - z0) * (j + 1) / nz;
                Quad({ax, y, az}, {bx, y, az}, {bx, y, bz}, {ax, y, bz}, {0, 1, 0});
            }
    }

    // A solid wall standing on the road: top and four sides.
    void Wall(float x0, float x1, float z0, float z1) {
        float y0 = ROAD_Y, y1 = ROAD_Y + WALL_HEIGHT;
        Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0});
        Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1});
        Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
        Quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0});
        Quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0});
    }

private:
    static Point Normal(Point a, Point b, Point c) {
        Point u = {b.x - a.x, b.y - a.y, b.z - a.z}, v = {c.x - a.x, c.y - a.y, c.z - a.z};
        Point n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return {n.x / length, n.y / length, n.z / length};
    }

    void Triangle(Point a, Point b, Point c, Point n) {
        Ms3dTriangle triangle;
        const Point corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            Ms3dVertex vertex;
            vertex.position[0] = corners[k].x;
            vertex.position[1] = corners[k].y;
            vertex.position[2] = corners[k].z;
            triangle.vertexIndices[k] = static_cast<uint16_t>(model.vertices.size());
            model.vertices.push_back(vertex);
            triangle.normals[k][0] = n.x;
            triangle.normals[k][1] = n.y;
            triangle.normals[k][2] = n.z;
        }
        model.groups[0].triangleIndices.push_back(static_cast<uint16_t>(model.triangles.size()));
        model.triangles.push_back(triangle);
    }
};

}  // namespace

bool GenerateTestTrack(const std::string& baseDir) {
    TrackBuilder track;
    // Road loop: the two long straights, then the two sides between them.
    track.Floor(OUTER_X0, OUTER_X1, OUTER_Z0, INNER_Z0, ROAD_Y, ROAD_CELL);
    track.Floor(OUTER_X0, OUTER_X1, INNER_Z1, OUTER_Z1, ROAD_Y, ROAD_CELL);
    track.Floor(OUTER_X0, INNER_X0, INNER_Z0, INNER_Z1, ROAD_Y, ROAD_CELL);
    track.Floor(INNER_X1, OUTER_X1, INNER_Z0, INNER_Z1, ROAD_Y, ROAD_CELL);
    // Outer walls, just outside the road.
    const float t = WALL_THICKNESS;
    track.Wall(OUTER_X0 - t, OUTER_X1 + t, OUTER_Z0 - t, OUTER_Z0);
    track.Wall(OUTER_X0 - t, OUTER_X1 + t, OUTER_Z1, OUTER_Z1 + t);
    track.Wall(OUTER_X0 - t, OUTER_X0, OUTER_Z0, OUTER_Z1);
    track.Wall(OUTER_X1, OUTER_X1 + t, OUTER_Z0, OUTER_Z1);
    // Walls round the island inside the loop.
    track.Wall(INNER_X0, INNER_X1, INNER_Z0, INNER_Z0 + t);
    track.Wall(INNER_X0, INNER_X1, INNER_Z1 - t, INNER_Z1);
    track.Wall(INNER_X0, INNER_X0 + t, INNER_Z0 + t, INNER_Z1 - t);
    track.Wall(INNER_X1 - t, INNER_X1, INNER_Z0 + t, INNER_Z1 - t);
    // A ground plane well below, for whatever leaves the road.
    track.Floor(-700.0f, 600.0f, -300.0f, 850.0f, GROUND_Y, GROUND_CELL);
    return WriteMs3dFile(baseDir + "/maps/test/map.ms3d", track.model);
}
