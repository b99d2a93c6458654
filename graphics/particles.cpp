// Particle emitters: reading and writing effect files, the particle step, and camera-facing sprites.
#include "graphics/particles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/math.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/gl.h"

// Runs pools of particles whose settings come from a 96-byte effect file. Loading decodes the
// settings and has Init allocate the per-particle arrays; Update then moves, ages and respawns the
// particles in sub-steps, and Draw turns each into a camera-facing square. The arrays and
// particleCount must agree, because the loops index the arrays by that count alone, so a failed
// load or allocation sets it to 0. All random values come through this replaceable source, and the
// order of the calls decides which particle gets which number.
ParticleRandomSource gParticleRandom = std::rand;

// Defined in this order so that exit destroys the smoke emitters first, then dust, then fire.
ParticleEmitter gExhaustFireEmitters[CAR_EFFECT_SLOTS];
ParticleEmitter gDustEmitters[CAR_EFFECT_SLOTS];
ParticleEmitter gExhaustSmokeEmitters[CAR_EFFECT_SLOTS];

namespace {

// An effect file is tiny; anything much larger is not one.
const size_t EFFECT_FILE_MAX_BYTES = 4096;

// The random part of a respawn value: a remainder by range, where a range of 0 means none.
// Taken in 64 bits so that no remainder can overflow.
int RandomPart(int range) {
    // Returns before drawing a number, so a range of 0 also leaves the random sequence where it
    // was.
    if (range == 0) return 0;
    return static_cast<int>(static_cast<int64_t>(gParticleRandom()) % range);
}

// Lowest byte first whatever the machine's own byte order: 0x01020304 is stored as 04 03 02 01.
void PutI32(unsigned char* out, int32_t value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Stores the float's bit pattern, not its value converted to an integer.
void PutF32(unsigned char* out, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutI32(out, bits);
}

// Elements start at zero, and a failed allocation gives null instead of throwing, which Init
// checks for.
template <typename T>
T* NewArray(int count) {
    return new (std::nothrow) T[static_cast<size_t>(count)]();
}

}  // namespace

// Truncates and adds one: a factor of 6 gives 2.4 extra, hence 3 sub-steps.
int ParticleSubSteps(float timeFactor) {
    const float extra = timeFactor * PARTICLE_SUBSTEPS_PER_STEP;
    // Compared before the conversion, so a huge or undefined factor cannot overflow it.
    if (extra >= static_cast<float>(PARTICLE_EXTRA_SUBSTEPS_MAX)) return PARTICLE_EXTRA_SUBSTEPS_MAX + 1;
    // Written as a negated comparison so that NaN also ends here with 0 sub-steps; it fails the
    // test above too.
    if (!(extra > -1.0f)) return 0;
    return static_cast<int>(extra) + 1;
}

bool SpriteCorners(const double p[3], const double camera[3], float size, double corners[4][3]) {
    const Vector3d toCamera = Subtract3d(camera[0], camera[1], camera[2], p[0], p[1], p[2]);
    // Must come before the normalising, which would otherwise divide by a zero length.
    if (Length3d(toCamera.x, toCamera.y, toCamera.z) == 0.0) return false;  // no direction to face
    const Vector3d n = Normalize3d(toCamera.x, toCamera.y, toCamera.z);
    // With the camera straight along +z, n is (0, 0, 1), r is (-1, 0, 0) and u is (0, -1, 0), so
    // corner 0 is the top, 1 the -x side, 2 the +x side and 3 the bottom.
    const Vector3d r = Cross3d(n.x, n.y, n.z, 0.0, 1.0, 0.0);
    const Vector3d u = Cross3d(n.x, n.y, n.z, r.x, r.y, r.z);
    // The scaled vectors are kept in single precision, the positions in double.
    const float scaledR[3] = {static_cast<float>(size * r.x), static_cast<float>(size * r.y),
                              static_cast<float>(size * r.z)};
    const float scaledU[3] = {static_cast<float>(size * u.x), static_cast<float>(size * u.y),
                              static_cast<float>(size * u.z)};
    for (int axis = 0; axis < 3; ++axis) {
        corners[0][axis] = p[axis] - scaledU[axis];
        corners[1][axis] = p[axis] + scaledR[axis];
        corners[2][axis] = p[axis] - scaledR[axis];
        corners[3][axis] = p[axis] + scaledU[axis];
    }
    return true;
}

ParticleEmitter::ParticleEmitter()
    : alive(nullptr), life(nullptr), decay(nullptr), offsetX(nullptr), offsetY(nullptr), offsetZ(nullptr),
      velocityX(nullptr), velocityY(nullptr), velocityZ(nullptr), size(nullptr), speedFactor(nullptr),
      particleCount(0), blendMode(0), maxSize(0.0f), velocityScale{0.0f, 0.0f, 0.0f}, lifeDecayScale(0.0f),
      acceleration{0.0f, 0.0f, 0.0f}, velocityRandomRange{0, 0, 0}, velocityRandomOffset{0.0f, 0.0f, 0.0f},
      decayRandomRange(0), decayDivisor(0.0f), decayBase(0.0f), sizeGrowth(0.0f), initialSize(0.0f),
      speedDecay(0.0f), initialLife(0.0f), colour{0.0f, 0.0f, 0.0f}, emitting(true) {}

ParticleEmitter::~ParticleEmitter() { Release(); }

// May be called repeatedly, since every pointer is null afterwards. particleCount is left alone:
// Init still needs it after this call, and other callers must zero it themselves.
void ParticleEmitter::Release() {
    delete[] alive;
    alive = nullptr;
    float** arrays[] = {&life, &decay, &offsetX, &offsetY, &offsetZ, &velocityX, &velocityY, &velocityZ,
                        &size, &speedFactor};
    for (float** array : arrays) {
        delete[] *array;
        *array = nullptr;
    }
}

void ParticleEmitter::Load(const char* file) {
    std::vector<unsigned char> bytes;
    // A failed read becomes an empty buffer, so LoadFromMemory's size check handles every failure
    // in one place.
    if (!file || !ReadGameFile(file, EFFECT_FILE_MAX_BYTES, &bytes)) bytes.clear();
    LoadFromMemory(bytes.data(), bytes.size());
}

// Reads the fields strictly in file order, the layout Encode writes, and ignores bytes beyond the
// first 96. On failure the particles go but the other settings keep their former values.
bool ParticleEmitter::LoadFromMemory(const unsigned char* bytes, size_t byteCount) {
    if (!bytes || byteCount < EFFECT_FILE_BYTES) {
        Release();
        particleCount = 0;
        return false;
    }
    ByteReader in(bytes, byteCount);
    particleCount = in.I32();
    blendMode = in.I32();
    maxSize = in.F32();
    in.Floats(acceleration, 3);
    in.Floats(velocityScale, 3);
    lifeDecayScale = in.F32();
    for (int& range : velocityRandomRange) range = in.I32();
    in.Floats(velocityRandomOffset, 3);
    decayRandomRange = in.I32();
    decayDivisor = in.F32();
    decayBase = in.F32();
    sizeGrowth = in.F32();
    initialSize = in.F32();
    speedDecay = in.F32();
    initialLife = in.F32();
    blendMode = in.I32();  // the second copy is the one that counts
    Init();
    return true;
}

// With a range of 100, a divisor of 1000 and a base of 0.003, a remainder of 50 gives 0.053.
float ParticleEmitter::RandomDecay() const {
    return static_cast<float>(RandomPart(decayRandomRange)) / decayDivisor + decayBase;
}

void ParticleEmitter::Init() {
    // Frees the arrays of an earlier load first, so an emitter can be loaded again without leaking
    // them.
    Release();
    if (particleCount < 0) particleCount = 0;
    if (particleCount > MAX_EMITTER_PARTICLES) particleCount = MAX_EMITTER_PARTICLES;
    colour[0] = colour[1] = colour[2] = 1.0f;
    if (particleCount == 0) return;
    alive = NewArray<uint8_t>(particleCount);
    float** arrays[] = {&life, &decay, &offsetX, &offsetY, &offsetZ, &velocityX, &velocityY, &velocityZ,
                        &size, &speedFactor};
    bool allocated = alive != nullptr;
    for (float** array : arrays) {
        *array = NewArray<float>(particleCount);
        allocated = allocated && *array != nullptr;
    }
    // All or nothing: if one array is missing, Release frees those that were obtained, and the
    // zero count keeps Update and Draw away from the null pointers.
    if (!allocated) {
        Release();
        particleCount = 0;
        return;
    }
    for (int p = 0; p < particleCount; ++p) {
        alive[p] = 1;
        // Life 0 is not yet below 0, so the first sub-step with a positive decay triggers the
        // respawn, provided emitting is set.
        life[p] = 0.0f;
        decay[p] = RandomDecay();
        offsetX[p] = offsetY[p] = offsetZ[p] = 0.0f;
        // Velocities start at rest, so a particle that waits for its first respawn does not drift.
        velocityX[p] = velocityY[p] = velocityZ[p] = 0.0f;
        size[p] = initialSize;
        speedFactor[p] = initialLife;
    }
}

void ParticleEmitter::Respawn(int p, float baseVx, float baseVy, float baseVz) {
    life[p] = initialLife;
    // The random numbers go in this order: decay, then x, y and z.
    decay[p] = RandomDecay();
    offsetX[p] = offsetY[p] = offsetZ[p] = 0.0f;
    // The offset shifts the random part, usually to centre it: range 20 and offset 10 give whole
    // numbers from -10 to 9 before the base velocity is added.
    velocityX[p] = static_cast<float>(RandomPart(velocityRandomRange[0])) - velocityRandomOffset[0] + baseVx;
    velocityY[p] = static_cast<float>(RandomPart(velocityRandomRange[1])) - velocityRandomOffset[1] + baseVy;
    velocityZ[p] = static_cast<float>(RandomPart(velocityRandomRange[2])) - velocityRandomOffset[2] + baseVz;
    size[p] = initialSize;
    speedFactor[p] = 1.0f;
}

void ParticleEmitter::Update(float timeFactor, float baseVx, float baseVy, float baseVz) {
    const int subSteps = ParticleSubSteps(timeFactor);
    // All sub-steps of one particle before the next, so the random numbers go in particle order.
    for (int p = 0; p < particleCount; ++p) {
        if (alive[p] == 0) continue;
        for (int step = 0; step < subSteps; ++step) {
            // Velocity changes first and the offset then uses the new value, so acceleration
            // already shows in the same sub-step.
            velocityX[p] += acceleration[0];
            velocityY[p] += acceleration[1];
            velocityZ[p] += acceleration[2];
            // The factor may end below 0 and stays there: the particle then creeps backwards.
            if (speedFactor[p] > 0.0f) speedFactor[p] -= speedDecay;
            offsetX[p] += velocityX[p] * velocityScale[0] * speedFactor[p];
            offsetY[p] += velocityY[p] * velocityScale[1] * speedFactor[p];
            offsetZ[p] += velocityZ[p] * velocityScale[2] * speedFactor[p];
            life[p] -= decay[p] * lifeDecayScale;
            // Tested before growing, so the last growth can pass the limit: size 0.75 with maxSize
            // 1 and growth 0.5 ends at 1.25.
            if (size[p] < maxSize) size[p] += sizeGrowth;
            // Checked in every sub-step, so a particle respawned midway spends the remaining ones
            // moving away from the emitter. With life 1 and a loss of 0.25 per sub-step, the
            // fourth reaches exactly 0 and the fifth respawns it.
            if (life[p] < 0.0f && emitting) Respawn(p, baseVx, baseVy, baseVz);
        }
    }
}

void ParticleEmitter::Draw(float x, float y, float z, float camX, float camY, float camZ, uint32_t texture) const {
    // Sprites are tested against the scene's depth but do not write it, so they cannot hide one
    // another. Texturing is not enabled here, so the caller needs GL_TEXTURE_2D on.
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    if (blendMode == PARTICLE_BLEND_ADDITIVE) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);

    // Each sprite is the strip of SpriteCorners, texture coordinates (1,0), (0,0), (1,1), (0,1),
    // sent as its two triangles so that one batch carries the whole emitter.
    const double coordinates[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    // Both triangles share the edge between corners 1 and 2, and together cover the same square as
    // the strip.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    glBegin(GL_TRIANGLES);
    for (int p = 0; p < particleCount; ++p) {
        if (alive[p] == 0) continue;
        // Added in double precision, so small offsets survive when the emitter is far from the
        // origin.
        const double position[3] = {static_cast<double>(x) + offsetX[p], static_cast<double>(y) + offsetY[p],
                                    static_cast<double>(z) + offsetZ[p]};
        const double camera[3] = {camX, camY, camZ};
        double corners[4][3];
        // Decided before any vertex is sent, so skipping a particle never leaves half a triangle
        // in the batch.
        if (!SpriteCorners(position, camera, size[p], corners)) continue;
        glColor4f(colour[0], colour[1], colour[2], life[p]);
        for (int k : order) {
            glTexCoord2d(coordinates[k][0], coordinates[k][1]);
            glVertex3dv(corners[k]);
        }
    }
    glEnd();

    // Sets fixed values rather than the caller's earlier ones: culling ends up on even if it was
    // off. Lighting stays off, and the texture and blend function stay as set here.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Offsets are explicit because the loop fills four three-value groups at once; lifeDecayScale at
// 36 sits between the second and third. blendMode goes to both 4 and 92, as LoadFromMemory reads
// it twice. Colour and emitting are not stored.
void ParticleEmitter::Encode(unsigned char out[EFFECT_FILE_BYTES]) const {
    PutI32(out + 0, particleCount);
    PutI32(out + 4, blendMode);
    PutF32(out + 8, maxSize);
    for (int axis = 0; axis < 3; ++axis) {
        PutF32(out + 12 + 4 * axis, acceleration[axis]);
        PutF32(out + 24 + 4 * axis, velocityScale[axis]);
        PutI32(out + 40 + 4 * axis, velocityRandomRange[axis]);
        PutF32(out + 52 + 4 * axis, velocityRandomOffset[axis]);
    }
    PutF32(out + 36, lifeDecayScale);
    PutI32(out + 64, decayRandomRange);
    PutF32(out + 68, decayDivisor);
    PutF32(out + 72, decayBase);
    PutF32(out + 76, sizeGrowth);
    PutF32(out + 80, initialSize);
    PutF32(out + 84, speedDecay);
    PutF32(out + 88, initialLife);
    PutI32(out + 92, blendMode);
}

void ParticleEmitter::Save(const char* file) const {
    if (!file) return;
    unsigned char bytes[EFFECT_FILE_BYTES];
    Encode(bytes);
    SafeFileWriter writer(file);
    if (!writer.Stream()) return;
    // A short write is flagged before Commit runs, so the writer knows the data is incomplete.
    if (std::fwrite(bytes, 1, sizeof bytes, writer.Stream()) != sizeof bytes) writer.MarkFailed();
    writer.Commit();
}

// Each emitter reads the file itself and owns its arrays, so changing one car's settings does not
// affect the others. Init draws random decays during each load, so reordering the loops changes
// which emitter gets which numbers.
void LoadCarEffectEmitters() {
    for (ParticleEmitter& emitter : gExhaustFireEmitters) emitter.Load(FIRE_EFFECT_FILE);
    for (ParticleEmitter& emitter : gExhaustSmokeEmitters) emitter.Load(SMOKE_EFFECT_FILE);
    for (ParticleEmitter& emitter : gDustEmitters) emitter.Load(DUST_EFFECT_FILE);
}
