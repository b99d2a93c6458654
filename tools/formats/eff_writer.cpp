// Lays out particle-effect files.
#include "tools/formats/eff_writer.h"

#include <cstring>

namespace {

// Serialises one effect description into a flat run of little-endian 32-bit values. PutFloat hands
// a float's bit pattern to PutInt, so both kinds of value take the same path whatever the host's
// byte order. The format has no tags, so position alone identifies a value and the order of calls
// in EncodeEffectFile must not change.
void PutInt(std::vector<unsigned char>& out, int32_t value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

void PutFloat(std::vector<unsigned char>& out, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(out, bits);
}

}  // namespace

std::vector<unsigned char> EncodeEffectFile(const EffectFileData& e) {
    std::vector<unsigned char> out;
    out.reserve(EFFECT_FILE_SIZE);
    PutInt(out, e.particleCount);
    PutInt(out, e.blendMode);
    PutFloat(out, e.maxSize);
    for (float v : e.acceleration) PutFloat(out, v);
    for (float v : e.velocityScale) PutFloat(out, v);
    PutFloat(out, e.lifeDecayScale);
    for (int32_t v : e.velocityRandomRange) PutInt(out, v);
    for (float v : e.velocityRandomOffset) PutFloat(out, v);
    PutInt(out, e.decayRandomRange);
    PutFloat(out, e.decayDivisor);
    PutFloat(out, e.decayBase);
    PutFloat(out, e.sizeGrowth);
    PutFloat(out, e.initialSize);
    PutFloat(out, e.speedDecay);
    PutFloat(out, e.initialLife);
    // Comes from its own field, so a caller has to set both copies.
    PutInt(out, e.blendModeAgain);
    return out;
}
