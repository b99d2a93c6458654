// Particle emitters: a fixed pool of sprites described by a 96-byte effect file, each particle moved,
// grown, faded and respawned at the emitter; and the twelve emitters of the race cars.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t EFFECT_FILE_BYTES = 96;            // 24 little-endian values
constexpr int MAX_EMITTER_PARTICLES = 10000;        // a larger count in a file is cut to this
constexpr float PARTICLE_SUBSTEPS_PER_STEP = 0.4f;  // extra sub-steps per unit of the time factor
constexpr int PARTICLE_EXTRA_SUBSTEPS_MAX = 5;
constexpr int PARTICLE_BLEND_ADDITIVE = 1;          // blendMode 1 adds; any other value blends by alpha

// The random numbers of respawns; rand by default, replaced by tests.
using ParticleRandomSource = int (*)();
extern ParticleRandomSource gParticleRandom;

// Sub-steps a particle takes in one update: 1 below a time factor of 2.5, 6 from 12.5 up.
int ParticleSubSteps(float timeFactor);

// The corners of a sprite of half-diagonal size at p facing the camera point, in strip order:
// p - size U, p + size R, p - size R, p + size U, with R = N x (0, 1, 0) and U = N x R not
// renormalised (seen from straight above the sprite collapses to p). False, with no corners, when
// the camera stands exactly at p.
bool SpriteCorners(const double p[3], const double camera[3], float size, double corners[4][3]);

class ParticleEmitter {
public:
    ParticleEmitter();
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Reads the effect file and makes the particles. A file that does not open or is shorter than
    // 96 bytes leaves an emitter without particles.
    void Load(const char* file);
    // The same over bytes already in memory; false (and no particles) when fewer than 96.
    bool LoadFromMemory(const unsigned char* bytes, size_t byteCount);
    // Makes particleCount particles (cut to 0..MAX_EMITTER_PARTICLES), all waiting to respawn.
    void Init();
    // Advances every particle; the base velocity is added to the velocity of each respawned one.
    void Update(float timeFactor, float baseVx, float baseVy, float baseVz);
    // Draws every particle at (x, y, z) plus its offset, facing the camera point. A particle the
    // camera stands exactly at is skipped.
    void Draw(float x, float y, float z, float camX, float camY, float camZ, uint32_t texture) const;
    // Writes the 24 values through a temporary file; nothing happens when it cannot be created.
    void Save(const char* file) const;
    // The 24 values as the file holds them.
    void Encode(unsigned char out[EFFECT_FILE_BYTES]) const;

    // Per particle, particleCount each; owned.
    uint8_t* alive;      // 1 = updated and drawn; never cleared
    float* life;         // remaining life, also the alpha
    float* decay;        // life lost per sub-step before lifeDecayScale
    float* offsetX;      // position relative to the point the emitter is drawn at
    float* offsetY;
    float* offsetZ;
    float* velocityX;    // per sub-step
    float* velocityY;
    float* velocityZ;
    float* size;         // half-diagonal of the sprite
    float* speedFactor;  // factor on the motion: 1 at respawn, decaying

    int particleCount;
    int blendMode;
    float maxSize;                    // growth stops here
    float velocityScale[3];           // per-axis factor on the motion
    float lifeDecayScale;
    float acceleration[3];            // added to the velocity each sub-step
    int velocityRandomRange[3];       // modulus of the random part of the respawn velocity; 0 = none
    float velocityRandomOffset[3];    // subtracted from the random part
    int decayRandomRange;             // modulus of the random part of the decay; 0 = none
    float decayDivisor;
    float decayBase;
    float sizeGrowth;                 // per sub-step while below maxSize
    float initialSize;
    float speedDecay;                 // per sub-step while speedFactor is above 0
    float initialLife;                // life at respawn; the cars set it as the effect's strength
    float colour[3];                  // of every particle; white after Init
    bool emitting;                    // dead particles respawn only while set

private:
    void Release();
    float RandomDecay() const;
    void Respawn(int p, float baseVx, float baseVy, float baseVz);
};

// The effects of the four race cars, index = car slot; loaded by InitRenderer, updated and drawn
// by the race's car-effects pass, their strength set by the drivers.
constexpr int CAR_EFFECT_SLOTS = 4;
constexpr const char* FIRE_EFFECT_FILE = "base/effects/firepipe.eff";
constexpr const char* SMOKE_EFFECT_FILE = "base/effects/smokepipe.eff";
constexpr const char* DUST_EFFECT_FILE = "base/effects/dust.eff";
extern ParticleEmitter gExhaustFireEmitters[CAR_EFFECT_SLOTS];
extern ParticleEmitter gDustEmitters[CAR_EFFECT_SLOTS];
extern ParticleEmitter gExhaustSmokeEmitters[CAR_EFFECT_SLOTS];

// Loads the twelve car emitters: fire, then smoke, then dust, slots 0 to 3 each.
void LoadCarEffectEmitters();
