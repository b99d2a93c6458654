// The music rule: which game step starts, rewinds, stops and releases the menu and race streams.
#include "audio/music_rule.h"

#include "app/frame.h"
#include "audio/music.h"
#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "frontend/game_state.h"

const char* RaceMusicFile(int r) {
    static const char* const FILES[RACE_MUSIC_COUNT] = {
        ".\\base\\music\\1.ogg", ".\\base\\music\\2.ogg", ".\\base\\music\\3.ogg", ".\\base\\music\\4.ogg"};
    if (r < 0 || r >= RACE_MUSIC_COUNT) r = 0;
    return FILES[r];
}

void OpenMenuMusic() { gMenuMusic.Open(MENU_MUSIC_FILE, true, true); }

void StartMenuMusicAfterLoading() {
    if (gMusicOn) gMenuMusic.Play();
    gMusicFade = MUSIC_FADE_START;
    gMenuMusicRestartPending = true;
}

void RestartPendingMenuMusic() {
    // The loading frame is slow; starting the stream before the frames are quick again would let it run dry.
    if (gMusicOn && gMenuMusicRestartPending && gFramesPerSecond > MUSIC_RESTART_FPS) {
        gMenuMusicRestartPending = false;
        gMenuMusic.Play();
        gMusicFade = MUSIC_FADE_START;
    }
}

void UpdateMenuMusic() {
    gMenuMusic.Update();
    ApplyMusicFade(gMenuMusic);
}

void UpdateRaceMusic() {
    gRaceMusic.Update();
    const float gain = ApplyMusicFade(gRaceMusic);
    gWaypointSound.SetGain(gain);
}

void StartRaceMusic(int r) {
    if (gMusicOn) gMenuMusic.Rewind();
    gMenuMusicRestartPending = false;  // a restart asked for by slow menu frames would play it over the race
    gRaceMusic.Open(RaceMusicFile(r), true, true);
    if (gMusicOn) gRaceMusic.Play();
    gMusicFade = MUSIC_FADE_START;
}

void PauseRaceMusic() { gRaceMusic.Stop(); }

void ContinueRaceMusic() {
    if (gMusicOn) {
        // A focus change in the pause menu plays the menu music and asks for it again; the race has its own.
        gMenuMusic.Rewind();
        gMenuMusicRestartPending = false;
        gRaceMusic.Play();
    }
    gMusicFade = MUSIC_FADE_START;
}

void EndRaceMusic() {
    if (gMusicOn) gRaceMusic.Rewind();
    gRaceMusic.Release();
    if (gGameState != STATE_RACE && gMusicOn) gMenuMusicRestartPending = true;
}

void ResumeMusicOnActivate() {
    if (!gMusicOn || gLoadingPhase) return;
    if (gGameState == STATE_RACE) {
        gRaceMusic.Play();
    } else {
        gMenuMusicRestartPending = true;
        gMenuMusic.Play();
    }
    gMusicFade = MUSIC_FADE_START;
}

void SilenceMusicOnDeactivate() {
    if (!gMusicOn) return;
    if (gGameState == STATE_RACE) {
        gRaceMusic.SetGain(0.0f);
        gRaceMusic.Rewind();
    } else {
        gMenuMusicRestartPending = true;
        gMenuMusic.SetGain(0.0f);
        gMenuMusic.Rewind();
    }
    gMusicFade = MUSIC_FADE_START;
}

void MusicSwitchedOff() { gMenuMusic.Rewind(); }

void MusicSwitchedOn() {
    gMenuMusic.Play();
    gMusicFade = MUSIC_FADE_START;
}

void ReleaseMenuMusic() { gMenuMusic.Release(); }
