// When the two music streams start, rewind, stop and go, and when their fade starts again.
#pragma once

constexpr const char* MENU_MUSIC_FILE = ".\\base\\music\\menu.ogg";
constexpr int RACE_MUSIC_COUNT = 4;

// ".\base\music\1.ogg" .. "4.ogg" for r = 0..3; other values give the first file.
const char* RaceMusicFile(int r);

// Start-up, after the sound effects: the menu stream is opened, not started.
void OpenMenuMusic();
// End of the loading phase: the menu music starts (music on) and the fade and the restart request are set.
void StartMenuMusicAfterLoading();
// End of every frame after loading: plays the menu music again once the frame rate has recovered.
void RestartPendingMenuMusic();
// Every menu frame: refill and fade of the menu stream.
void UpdateMenuMusic();
// Every race frame: refill and fade of the race stream; the waypoint sound takes the same gain.
void UpdateRaceMusic();
// Race start: the menu music is rewound and race music file r + 1 opened and started.
void StartRaceMusic(int r);
// Esc pauses a race.
void PauseRaceMusic();
// Continue in the pause menu: the race music comes back, and no menu music plays over it.
void ContinueRaceMusic();
// Race end: the race stream is rewound and released; the menu music is asked back.
void EndRaceMusic();
// The window gains or loses the focus.
void ResumeMusicOnActivate();
void SilenceMusicOnDeactivate();
// The options screen switches the music off or on.
void MusicSwitchedOff();
void MusicSwitchedOn();
// Shutdown: the menu stream is released (the race stream is not).
void ReleaseMenuMusic();
