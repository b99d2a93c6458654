// Sound effects read with freealut into OpenAL buffers; the sixteen effects of the game.
#include "audio/sound_effect.h"

#include "audio/wav_file.h"
#include "frontend/data_files.h"

// Keeps each sound effect as one OpenAL source with one buffer, and loads or releases them all by
// walking one table. Loading needs a current OpenAL context and comes before any other call on an
// effect; after that, playing, gain and position act straight on its source. The listener is set
// separately, and its distance from a source that is not relative decides how loud the effect is
// heard.
SoundEffect gEngineSounds[ENGINE_SOUND_COUNT];
SoundEffect gCrashSound0;
SoundEffect gCrashSound1;
SoundEffect gCrashSound2;
SoundEffect gCrashSound3;
SoundEffect gSkidSound;
SoundEffect gWaypointSound;
SoundEffect gEngineCoastSound;
SoundEffect gGearSound;
SoundEffect gNitroSound;
SoundEffect gWindSound;
SoundEffect gMenuClickSound;
SoundEffect gMenuHoverSound;

const SoundEffectFile SOUND_EFFECT_FILES[SOUND_EFFECT_COUNT] = {
    {&gEngineSounds[0], "base/sound/en1.wav", true},
    {&gEngineSounds[1], "base/sound/en2.wav", true},
    {&gEngineSounds[2], "base/sound/en3.wav", true},
    {&gEngineSounds[3], "base/sound/en4.wav", true},
    {&gCrashSound0, "base/sound/cr0.wav", false},
    {&gCrashSound1, "base/sound/cr1.wav", false},
    {&gCrashSound2, "base/sound/cr2.wav", false},
    {&gCrashSound3, "base/sound/cr3.wav", false},
    {&gSkidSound, "base/sound/st.wav", true},
    {&gWaypointSound, "base/sound/point.wav", false},
    {&gEngineCoastSound, "base/sound/en_pass.wav", true},
    {&gGearSound, "base/sound/gear.wav", false},
    {&gNitroSound, "base/sound/nitro.wav", true},
    {&gWindSound, "base/sound/wind.wav", true},
    {&gMenuClickSound, "base/sound/menu1.wav", false},
    {&gMenuHoverSound, "base/sound/menu2.wav", false},
};

// The source and buffer names are overwritten, so an effect that is already loaded must be
// released before it is loaded again.
void SoundEffect::Load(const char* fileName, bool loop) {
    ReadWavFile(fileName, &format, &pcmData, &size, &frequency);

    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, pcmData, size, frequency);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // alBufferData has copied the samples by now, so the file's memory can go at once, but not
    // before that call.
    FreeWavData(format, pcmData, size, frequency);
    pcmData = nullptr;

    alSourcef(source, AL_PITCH, 1.0f);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Under the inverse-distance model this cap makes the near zone: at distance 5 the formula
    // gives 10 / 5 = 2, held to 1.0, while at 20 it gives 0.5.
    alSourcef(source, AL_MAX_GAIN, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, 8.0f);
    // Above the maximum distance on purpose: under the inverse-distance model every effect plays at
    // full gain within 10 units and falls off as 10 / distance beyond.
    alSourcef(source, AL_REFERENCE_DISTANCE, 10.0f);
    sourceId = source;
}

void SoundEffect::SetPositionVelocity(float x, float y, float z, float vx, float vy, float vz) {
    alSource3f(source, AL_POSITION, x, y, z);
    alSource3f(source, AL_VELOCITY, vx, vy, vz);
}

void SoundEffect::Play() {
    // The switch only blocks new starts; an effect that is already looping goes on until Stop.
    if (!gSoundOn) return;
    alSourcePlay(source);
}

void SoundEffect::Stop() { alSourceStop(source); }

void SoundEffect::SetGain(float gain) { alSourcef(source, AL_GAIN, gain); }

void SoundEffect::Release() {
    // The source goes first, since OpenAL will not delete a buffer that is attached to a source.
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

void SoundEffect::MakeRelative() { alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE); }

void LoadSoundEffects() {
    for (const SoundEffectFile& row : SOUND_EFFECT_FILES) row.effect->Load(row.fileName, row.loop);
}

void ReleaseSoundEffects() {
    for (const SoundEffectFile& row : SOUND_EFFECT_FILES) row.effect->Release();
}

void SetListenerPosition(float x, float y, float z) { alListener3f(AL_POSITION, x, y, z); }

void SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    const float orientation[6] = {atX, atY, atZ, upX, upY, upZ};
    alListenerfv(AL_ORIENTATION, orientation);
}
