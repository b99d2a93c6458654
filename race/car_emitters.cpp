// The drivers' settings for each car's exhaust-fire, exhaust-smoke and dust emitters.
#include "race/car_emitters.h"

namespace {

// Keeps one control record per car slot and emitter kind, which the two setters overwrite after
// checking both indices. Life and emission are set apart from colour, so changing one leaves the
// other as it was.
constexpr CarEmitterControl AS_BUILT = {0.0f, {1.0f, 1.0f, 1.0f}, true};

}  // namespace

CarEmitterControl gCarEmitterControls[RACE_CAR_COUNT][CAR_EMITTER_KINDS] = {
    {AS_BUILT, AS_BUILT, AS_BUILT},
    {AS_BUILT, AS_BUILT, AS_BUILT},
    {AS_BUILT, AS_BUILT, AS_BUILT},
    {AS_BUILT, AS_BUILT, AS_BUILT},
};

void SetCarEmitter(int slot, CarEmitterKind kind, float initialLife, bool emitting) {
    // CAR_EMITTER_KINDS is itself a value of the enum and would index one past the row, so it is
    // refused too.
    if (slot < 0 || slot >= RACE_CAR_COUNT || kind < 0 || kind >= CAR_EMITTER_KINDS) return;
    CarEmitterControl& control = gCarEmitterControls[slot][kind];
    control.initialLife = initialLife;
    control.emitting = emitting;
}

void SetCarEmitterColour(int slot, CarEmitterKind kind, float red, float green, float blue) {
    if (slot < 0 || slot >= RACE_CAR_COUNT || kind < 0 || kind >= CAR_EMITTER_KINDS) return;
    float* colour = gCarEmitterControls[slot][kind].colour;
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
}
