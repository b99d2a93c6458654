// What the drivers ask of each car's three particle emitters every race step: the life of new
// particles (their intensity), their colour and whether dead particles respawn.
#pragma once

#include "race/car.h"

enum CarEmitterKind {
    CAR_EXHAUST_FIRE,
    CAR_EXHAUST_SMOKE,
    CAR_DUST,
    CAR_EMITTER_KINDS,
};

// The emitter fields the drivers write. The particle module owns the emitters themselves; until
// the car effects pass hands these over, the drivers' requests are kept here.
struct CarEmitterControl {
    float initialLife;
    float colour[3];  // (1, 1, 1) until a driver sets it
    bool emitting;    // set from construction
};

extern CarEmitterControl gCarEmitterControls[RACE_CAR_COUNT][CAR_EMITTER_KINDS];  // by slot

// A slot outside 0..3 is ignored.
void SetCarEmitter(int slot, CarEmitterKind kind, float initialLife, bool emitting);
void SetCarEmitterColour(int slot, CarEmitterKind kind, float red, float green, float blue);
