// The player's car: keys into drive and steering, its sounds, and its laps, place and best lap.
#include "race/player_control.h"

#include "audio/sound_effect.h"

float gSpeedometer = 0.0f;
float gDriftScore = 0.0f;
int gPlayerPlace = 0;
RaceClock gBestLapTime = {0, 0, 0.0f};

void StopRaceSounds() {
    gSkidSound.Stop();
    gEngineCoastSound.Stop();
    for (SoundEffect& engine : gEngineSounds) engine.Stop();
    gWindSound.Stop();
    gNitroSound.Stop();
}
