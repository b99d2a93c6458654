// Particle-effect files: 96 bytes, 24 little-endian values, as the game's emitters read them.
#pragma once

#include <cstdint>
#include <vector>

// The values in file order. The blend mode is stored twice; the game uses the second copy.
struct EffectFileData {
    int32_t particleCount = 0;
    int32_t blendMode = 0;  // offset 4; 1 adds, anything else blends by alpha
    float maxSize = 0.0f;
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    float velocityScale[3] = {0.0f, 0.0f, 0.0f};
    float lifeDecayScale = 0.0f;
    int32_t velocityRandomRange[3] = {0, 0, 0};
    float velocityRandomOffset[3] = {0.0f, 0.0f, 0.0f};
    int32_t decayRandomRange = 0;
    float decayDivisor = 1.0f;
    float decayBase = 0.0f;
    float sizeGrowth = 0.0f;
    float initialSize = 0.0f;
    float speedDecay = 0.0f;
    float initialLife = 0.0f;
    int32_t blendModeAgain = 0;  // offset 92: the copy that takes effect
};

constexpr int EFFECT_FILE_SIZE = 96;

std::vector<unsigned char> EncodeEffectFile(const EffectFileData& effect);
