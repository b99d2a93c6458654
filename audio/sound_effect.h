// Sound effects: one WAV file in one OpenAL buffer, played by a source of its own.
#pragma once

#include <AL/al.h>

// One effect. Plain data with no constructor, so the globals below start zeroed before any OpenAL call.
struct SoundEffect {
    ALuint sourceId;   // copy of source for callers that set AL_PITCH or read AL_SOURCE_STATE directly
    ALvoid* pcmData;   // the WAV reader's samples; freed inside Load
    ALenum format;     // buffer format reported by the WAV reader
    ALsizei frequency; // sample rate in Hz
    ALsizei size;      // PCM bytes
    ALuint source;
    ALuint buffer;     // holds the whole file; attached to the source once

    void Load(const char* fileName, bool loop);
    void SetPositionVelocity(float x, float y, float z, float vx, float vy, float vz);
    void Play();  // starts only while gSoundOn is set
    void Stop();
    void SetGain(float gain);
    void Release();  // gives back the source and the buffer; the fields keep their values
    void MakeRelative();
};

constexpr int ENGINE_SOUND_COUNT = 4;
constexpr int SOUND_EFFECT_COUNT = 16;

extern SoundEffect gEngineSounds[ENGINE_SOUND_COUNT];  // engine loop of the car in each slot
extern SoundEffect gCrashSound0;       // player car crash, lightest band
extern SoundEffect gCrashSound1;
extern SoundEffect gCrashSound2;
extern SoundEffect gCrashSound3;       // heaviest band
extern SoundEffect gSkidSound;         // tyre squeal loop
extern SoundEffect gWaypointSound;     // the player passes a waypoint
extern SoundEffect gEngineCoastSound;  // player engine off the throttle
extern SoundEffect gGearSound;         // gear change
extern SoundEffect gNitroSound;        // nitro burning, loop
extern SoundEffect gWindSound;         // wind rising with speed, loop
extern SoundEffect gMenuClickSound;    // menu button click
extern SoundEffect gMenuHoverSound;    // the cursor enters a menu button

// One row of the load table: which global reads which file, looping or not.
struct SoundEffectFile {
    SoundEffect* effect;
    const char* fileName;
    bool loop;
};
// The sixteen effects in load (and release) order.
extern const SoundEffectFile SOUND_EFFECT_FILES[SOUND_EFFECT_COUNT];

// Loads all sixteen; the OpenAL context must be current. A missing file gives a silent effect.
void LoadSoundEffects();
// Releases all sixteen in load order, before the context goes.
void ReleaseSoundEffects();

// Listener helpers that no screen calls; the race camera sets the listener itself.
void SetListenerPosition(float x, float y, float z);
void SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
