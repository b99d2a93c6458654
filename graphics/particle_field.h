// A field of drifting particles around the origin that live, fade and start again at random
// places. Nothing in the running game updates or draws it.
#pragma once

constexpr int PARTICLE_FIELD_SIZE = 1200;
constexpr float PARTICLE_FIELD_SPEED = 0.5f;  // of the velocity per unit of the frame step
constexpr float PARTICLE_FIELD_FADE = 0.2f;   // of the decay per unit of the frame step
constexpr float PARTICLE_FIELD_MIN_DECAY = 0.003f;
// A new particle's place: rand() % 60 less these, on each axis.
constexpr int PARTICLE_FIELD_SPREAD = 60;
constexpr int PARTICLE_FIELD_OFFSET[3] = {32, 30, 30};

struct FieldParticle {
    bool alive = true;
    float life = -1.0f;  // spent: each particle takes its first life at the first update
    float decay = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};  // nothing sets these
};

extern FieldParticle gParticleField[PARTICLE_FIELD_SIZE];

// One frame: each alive particle moves by the frame step and fades; one whose life falls below 0
// starts again with life 1, a random decay and a random place.
void UpdateParticleField();
