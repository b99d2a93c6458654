// The particle field's update.
#include "graphics/particle_field.h"

#include <cstdlib>

#include "app/frame.h"

// Moves the live particles of a fixed pool by the frame step and reuses each spent one's slot with
// new life, decay and place, keeping its velocity.
FieldParticle gParticleField[PARTICLE_FIELD_SIZE];

void UpdateParticleField() {
    for (FieldParticle& particle : gParticleField) {
        if (!particle.alive) continue;
        for (int axis = 0; axis < 3; ++axis)
            particle.position[axis] += gFrameStep * particle.velocity[axis] * PARTICLE_FIELD_SPEED;
        particle.life -= gFrameStep * particle.decay * PARTICLE_FIELD_FADE;
        if (particle.life >= 0.0f) continue;
        particle.life = 1.0f;
        // Gives 0.003 to 0.102: a remainder of 50 becomes 0.053.
        particle.decay = static_cast<float>(std::rand() % 100) / 1000.0f + PARTICLE_FIELD_MIN_DECAY;
        for (int axis = 0; axis < 3; ++axis)
            particle.position[axis] =
                static_cast<float>(std::rand() % PARTICLE_FIELD_SPREAD - PARTICLE_FIELD_OFFSET[axis]);
    }
}
