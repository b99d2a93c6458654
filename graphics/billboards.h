// Small immediate-mode drawers: camera-facing quads (the waypoint marker, the lamp glows, glow
// sprites) and the sky box, with the glow-sprite table of a model's triangle centres.
#pragma once

#include <cstdint>

constexpr float SCALED_BILLBOARD_MIN_SIZE = 0.2f;  // smaller sizes are raised to this
constexpr float SCALED_BILLBOARD_SCALE = 5.0f;     // corners at this many sizes along r and u
// The sky box of the race and its reflection: centred on the origin, floor 1000 below it.
constexpr float SKY_BOX_BOTTOM = -1000.0f;
constexpr float SKY_BOX_WIDTH = 8000.0f;
constexpr float SKY_BOX_HEIGHT = 3000.0f;
constexpr float SKY_BOX_DEPTH = 8000.0f;
constexpr int SKY_BOX_FIRST_TEXTURE = 1;  // gTextures 1..5: faces z0, z1, top, x0, x1

constexpr int MAX_GLOW_SPRITES = 5000;
constexpr int GLOW_SPRITE_TEXTURE_PAIRS = 10;  // glow-sprite index 0..9

struct GlowSprite {
    float position[3];
    int32_t textureIndex;  // the material of the triangle's group
    float distance;
};

extern GlowSprite gGlowSprites[MAX_GLOW_SPRITES];
extern int gGlowSpriteCount;  // valid entries of gGlowSprites
extern int gGlowSpriteFrame;  // counts the calls of the glow-sprite pass

// None of the billboards sets colour, blending, depth or lighting or binds a texture; an eye
// exactly at the centre has no direction to face and draws nothing.
// The waypoint marker's quad: the plane turned to the eye about (0, 1, 0), extent per axis.
void DrawBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                   float sizeX, float sizeY, float sizeZ);
// The lamp glow's quad, turned about (1, 1, 1): corners 5 x size along r and u, size at least 0.2.
void DrawScaledBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                         float size);
// A quad of size 1 turned about (0, 0, 1).
void DrawUnitBillboard(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ);
// A two-pass glow sprite turned about the vertical only: the mask gTextures[31 + 2 index]
// multiplies, then the light gTextures[30 + 2 index] adds. Sets the blend function and the texture.
void DrawGlowSprite(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
                    float sizeX, float sizeY, float sizeZ, int index);

// Five textured faces seen from inside (no floor); enables 2D texturing and binds its own textures.
void DrawSkybox(float x, float yBottom, float z, float width, float height, float depth);
