// The settings file and the career file.
#include "frontend/data_files.h"

#include <cstdint>
#include <cstdio>

#include "graphics/math.h"
#include "frontend/game_state.h"
#include "platform/files.h"
#include "platform/win32.h"
#include "platform/word_io.h"

// Keeps the settings and the career in globals and copies them to and from two files of plain
// 32-bit words. The files carry no field names, so a word's position is its meaning, and each
// loader must read the fields in the order its saver writes them. A short settings file is
// completed with defaults field by field, while a short career file is dropped whole. The mouse
// steering uses the sensitivity that the settings hold.
int gResolutionIndex = 1;
int gScreenWidth = 800;
int gScreenHeight = 600;
int gColorBits = 32;
int gDepthBits = 24;
bool gSoundOn = true;
bool gMusicOn = true;
int gMouseSensitivity = 1;
bool gSettingsApplied = false;
float gMouseSteering = 0.0f;

bool gCarOwned[CAR_COUNT];
int gTuningPackages[CAR_COUNT][TUNING_PACKAGE_COUNT];
RaceSlot gRaceSlots[RACE_SLOT_COUNT];
int gUnlockedCompetition = 0;
int gCareerPoints = 0;
int gMoney = NEW_CAREER_MONEY;

namespace {

// The defaults a missing or short settings file falls back to.
constexpr int DEFAULT_RESOLUTION_INDEX = 1;
constexpr int DEFAULT_COLOR_BITS = 32;
constexpr int DEFAULT_DEPTH_BITS = 24;
constexpr int DEFAULT_MOUSE_SENSITIVITY = 1;

// Reads up to `capacity` words; returns how many were there.
int ReadWords(const char* path, int32_t* words, int capacity) {
    FILE* file = OpenGameFile(path, "rb");
    // A file that does not open counts as zero words, so callers treat it like an empty one.
    if (!file) return 0;
    int count = 0;
    while (count < capacity && ReadWord(file, &words[count])) ++count;
    std::fclose(file);
    return count;
}

bool WriteWords(const char* path, const int32_t* words, int count) {
    SafeFileWriter writer(path);
    if (!writer.Stream()) return false;
    for (int i = 0; i < count; ++i) {
        int32_t word = words[i];
        // _putw returns EOF for a failed write, but also for a written -1.
        if (_putw(word, writer.Stream()) == EOF && (word != EOF || std::ferror(writer.Stream()))) {
            writer.MarkFailed();
            break;
        }
    }
    return writer.Commit();
}

}  // namespace

bool ResolutionSize(int index, int* width, int* height) {
    static const int SIZES[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    // On false both outputs keep their old values.
    if (index < 0 || index > 2) return false;
    *width = SIZES[index][0];
    *height = SIZES[index][1];
    return true;
}

void LoadSettings(const char* path) {
    int32_t words[SETTINGS_WORDS];
    int count = ReadWords(path, words, SETTINGS_WORDS);

    // The count is tested before each word because the array is not initialised: words past the
    // count hold garbage.
    gResolutionIndex = (count > 0 && words[0] >= 0 && words[0] <= 2) ? words[0] : DEFAULT_RESOLUTION_INDEX;
    // The size is not stored in the file but follows from the index, which is already within 0..2
    // here.
    ResolutionSize(gResolutionIndex, &gScreenWidth, &gScreenHeight);
    gColorBits = (count > 1 && (words[1] == 16 || words[1] == 32)) ? words[1] : DEFAULT_COLOR_BITS;
    gDepthBits = (count > 2 && (words[2] == 16 || words[2] == 24)) ? words[2] : DEFAULT_DEPTH_BITS;
    gSoundOn = count > 3 ? words[3] != 0 : true;
    gMusicOn = count > 4 ? words[4] != 0 : true;
    gMouseSensitivity = count > 5 ? words[5] : DEFAULT_MOUSE_SENSITIVITY;
}

bool SaveSettings(const char* path) {
    // Once settings are applied, the width in use decides the stored index; a width other than
    // these three leaves the index as it is.
    if (gSettingsApplied) {
        if (gScreenWidth == 640) gResolutionIndex = 0;
        if (gScreenWidth == 800) gResolutionIndex = 1;
        if (gScreenWidth == 1024) gResolutionIndex = 2;
    }
    int32_t words[SETTINGS_WORDS] = {gResolutionIndex, gColorBits, gDepthBits, gSoundOn ? 1 : 0, gMusicOn ? 1 : 0,
                                     gMouseSensitivity};
    return WriteWords(path, words, SETTINGS_WORDS);
}

void SetNewCareerValues() {
    gSelectedCar = 0;
    for (int car = 0; car < CAR_COUNT; ++car) {
        gCarOwned[car] = car < 3;
        for (int package = 0; package < TUNING_PACKAGE_COUNT; ++package) gTuningPackages[car][package] = 0;
    }
    for (RaceSlot& slot : gRaceSlots) slot.place = 0;
    gUnlockedCompetition = 0;
    gCareerPoints = 0;
    gMoney = NEW_CAREER_MONEY;
}

void LoadCareer(const char* path) {
    int32_t words[CAREER_WORDS];
    // Tested before any global is touched, so a cut file cannot leave half an old career mixed
    // with new values. The reset happens in memory only; nothing is written back here.
    if (ReadWords(path, words, CAREER_WORDS) < CAREER_WORDS) {
        SetNewCareerValues();
        return;
    }
    const int32_t* word = words;
    for (bool& owned : gCarOwned) owned = *word++ != 0;
    for (auto& packages : gTuningPackages)
        for (int& package : packages) package = *word++;
    for (RaceSlot& slot : gRaceSlots) {
        slot.flag = *word++ != 0;
        slot.place = *word++;
    }
    int competition = *word++;
    // With five competitions a stored 9 becomes 4 and a stored -3 becomes 0.
    gUnlockedCompetition = competition < 0 ? 0 : (competition > COMPETITION_COUNT - 1 ? COMPETITION_COUNT - 1 : competition);
    gCareerPoints = *word++;
    gMoney = *word++;
}

bool SaveCareer(const char* path) {
    int32_t words[CAREER_WORDS];
    int32_t* word = words;
    for (bool owned : gCarOwned) *word++ = owned ? 1 : 0;
    for (const auto& packages : gTuningPackages)
        for (int package : packages) *word++ = package;
    for (const RaceSlot& slot : gRaceSlots) {
        *word++ = slot.flag ? 1 : 0;
        *word++ = slot.place;
    }
    *word++ = gUnlockedCompetition;
    *word++ = gCareerPoints;
    *word++ = gMoney;
    return WriteWords(path, words, CAREER_WORDS);
}

void UpdateMouseSteering() {
    POINT cursor;
    if (!GetCursorPos(&cursor)) return;
    if (cursor.x == 400 && cursor.y == 300) return;
    // Putting the cursor back makes the next call measure only new motion. A purely vertical move
    // is also undone, but adds no steering.
    SetCursorPos(400, 300);
    float motion = (400 - cursor.x) * 0.0011f;
    // The step grows with the steering already held. With sensitivity 1 and the cursor at x 300,
    // motion is 0.11: from 0 the steering gains 0.011, from 0.5 it gains 0.066. The added 0.1 lets
    // it leave zero at all.
    gMouseSteering += (AbsF(gMouseSteering) + 0.1f) * motion * gMouseSensitivity;
    if (gMouseSteering < -0.6f) gMouseSteering = -0.6f;
    if (gMouseSteering > 0.6f) gMouseSteering = 0.6f;
}
