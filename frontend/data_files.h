// The settings file and the career file: flat little-endian 32-bit integers in base/.
#pragma once

constexpr const char* SETTINGS_FILE = ".\\base\\menu.inf";
constexpr const char* CAREER_FILE = "base/career.inf";
constexpr int CAR_COUNT = 18;
constexpr int TUNING_PACKAGE_COUNT = 3;
constexpr int RACE_SLOT_COUNT = 24;
constexpr int COMPETITION_COUNT = 5;
constexpr int NEW_CAREER_MONEY = 250;
constexpr int SETTINGS_WORDS = 6;
constexpr int CAREER_WORDS = 123;

// Settings.
extern int gResolutionIndex;   // 0 640x480, 1 800x600, 2 1024x768
extern int gScreenWidth;       // from the index when read; edited by the options screen
extern int gScreenHeight;
extern int gColorBits;         // 16 or 32
extern int gDepthBits;         // 16 or 24
extern bool gSoundOn;          // sound effects may start
extern bool gMusicOn;          // music may start
extern int gMouseSensitivity;  // kept for mouse steering
extern bool gSettingsApplied;  // "Apply" pressed: the width decides the index written at exit
extern float gMouseSteering;   // accumulated by UpdateMouseSteering; nothing reads it

// Career.
struct RaceSlot {
    int flag;   // stored with the file, no other use
    int place;  // 0 none yet, 1..3 the first top-three place, 4 treated like 0
};
extern bool gCarOwned[CAR_COUNT];
extern int gTuningPackages[CAR_COUNT][TUNING_PACKAGE_COUNT];  // raw values; non-zero is bought
extern RaceSlot gRaceSlots[RACE_SLOT_COUNT];
extern int gUnlockedCompetition;  // newest open competition, 0..4
extern int gCareerPoints;
extern int gMoney;

// Screen size of a resolution index; false for an index outside 0..2.
bool ResolutionSize(int index, int* width, int* height);

// Missing or invalid values take the defaults; nothing is reported.
void LoadSettings(const char* path = SETTINGS_FILE);
// Nothing is written when the file cannot be replaced; the old file then stays.
bool SaveSettings(const char* path = SETTINGS_FILE);
// A missing or short file gives a new career.
void LoadCareer(const char* path = CAREER_FILE);
bool SaveCareer(const char* path = CAREER_FILE);
// The career values of a new career (the file is not written).
void SetNewCareerValues();

// Read as the career rules do: bought when non-zero, placed only when 1..3.
inline bool PackageBought(int car, int package) { return gTuningPackages[car][package] != 0; }
inline bool SlotPlaced(const RaceSlot& slot) { return slot.place >= 1 && slot.place <= 3; }

// Mouse steering from the cursor's distance to the screen centre; no screen calls it.
void UpdateMouseSteering();
