// Writes the three particle-effect files of the race cars: exhaust flame, exhaust smoke, wheel dust.
#include <string>

#include "tools/datagen.h"
#include "tools/formats/eff_writer.h"
#include "tools/formats/output_file.h"

namespace {

// Velocities are in effect units per sub-step and the cars add a base of 100 (dust) or 120
// (exhaust) to every respawn, so the scales near 0.002 turn them into a fraction of a world unit
// per sub-step; a sub-step is one frame at 100 frames per second.
EffectFileData Flame() {
    EffectFileData e;
    e.particleCount = 24;
    e.blendMode = e.blendModeAgain = 1;  // added light
    e.maxSize = 0.45f;
    e.acceleration[1] = 0.05f;
    e.velocityScale[0] = e.velocityScale[1] = e.velocityScale[2] = 0.0015f;
    e.lifeDecayScale = 1.0f;
    e.velocityRandomRange[0] = 30; e.velocityRandomRange[1] = 16; e.velocityRandomRange[2] = 30;
    e.velocityRandomOffset[0] = 15.0f; e.velocityRandomOffset[1] = 8.0f; e.velocityRandomOffset[2] = 15.0f;
    // Life 1 lasts 10 to 17 sub-steps: a short tongue of flame about 1.5 units long.
    e.decayRandomRange = 40;
    e.decayDivisor = 1000.0f;
    e.decayBase = 0.06f;
    e.sizeGrowth = 0.02f;
    e.initialSize = 0.12f;
    e.speedDecay = 0.04f;
    e.initialLife = 0.0f;  // the drivers set it from the engine speed
    return e;
}

EffectFileData Smoke() {
    EffectFileData e;
    e.particleCount = 40;
    e.blendMode = e.blendModeAgain = 0;
    e.maxSize = 1.4f;
    e.acceleration[1] = 0.12f;  // warm exhaust rises
    e.velocityScale[0] = 0.001f; e.velocityScale[1] = 0.0015f; e.velocityScale[2] = 0.001f;
    e.lifeDecayScale = 1.0f;
    e.velocityRandomRange[0] = 40; e.velocityRandomRange[1] = 20; e.velocityRandomRange[2] = 40;
    e.velocityRandomOffset[0] = 20.0f; e.velocityRandomOffset[1] = 5.0f; e.velocityRandomOffset[2] = 20.0f;
    // 50 to 100 sub-steps, always before the speed factor runs out (167), so the smoke never turns back.
    e.decayRandomRange = 100;
    e.decayDivisor = 10000.0f;
    e.decayBase = 0.01f;
    e.sizeGrowth = 0.012f;
    e.initialSize = 0.25f;
    e.speedDecay = 0.006f;
    e.initialLife = 0.6f;  // the computer cars' smoke keeps this
    return e;
}

EffectFileData Dust() {
    EffectFileData e;
    e.particleCount = 30;
    e.blendMode = e.blendModeAgain = 0;
    e.maxSize = 2.6f;
    e.acceleration[1] = 0.02f;
    e.velocityScale[0] = 0.0025f; e.velocityScale[1] = 0.0015f; e.velocityScale[2] = 0.0025f;
    e.lifeDecayScale = 1.0f;
    e.velocityRandomRange[0] = 40; e.velocityRandomRange[1] = 30; e.velocityRandomRange[2] = 40;
    e.velocityRandomOffset[0] = 20.0f; e.velocityRandomOffset[1] = 5.0f; e.velocityRandomOffset[2] = 20.0f;
    // 50 to 100 sub-steps, billowing to 2.6 units while it drifts back from the wheel.
    e.decayRandomRange = 100;
    e.decayDivisor = 10000.0f;
    e.decayBase = 0.01f;
    e.sizeGrowth = 0.025f;
    e.initialSize = 0.5f;
    e.speedDecay = 0.011f;
    e.initialLife = 0.0f;  // the drivers set it from the tyre slip
    return e;
}

}  // namespace

bool GenerateEffects(const std::string& baseDir) {
    const std::string dir = baseDir + "/effects/";
    bool ok = WriteFileIfChanged(dir + "firepipe.eff", EncodeEffectFile(Flame()));
    ok &= WriteFileIfChanged(dir + "smokepipe.eff", EncodeEffectFile(Smoke()));
    ok &= WriteFileIfChanged(dir + "dust.eff", EncodeEffectFile(Dust()));
    return ok;
}
