// Track objects: their file read and written back, the files refused, their bodies in the race
// world and what becomes of those when the world goes, and the two loops over the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_effect.h"
#include "frontend/data_files.h"
#include "graphics/mesh_model.h"
#include "physics/tokamak.h"
#include "platform/gl.h"
#include "race/race_world.h"
#include "race/track_objects.h"
#include "tests/renderer_test_context.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Packs each value as four bytes, lowest byte first, the layout of the object file: 300 becomes 2C
// 01 00 00. The value passes through uint32_t before the shift so that a negative one shifts in
// zero bits; -2 gives FE FF FF FF.
std::vector<unsigned char> Words(const std::vector<int32_t>& words) {
    std::vector<unsigned char> bytes;
    for (int32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(word) >> shift));
    return bytes;
}

// Gives an empty vector when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    // An int and not a char: a data byte of 255, which every stored -1 contains, must stay
    // distinct from EOF or the read would stop early.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return bytes;
}

// A scratch folder that is the working directory for the test's lifetime.
class TrackObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override { gTrackObjectCount = 0; }
    void TearDown() override { gTrackObjectCount = 0; }
    // The path is relative, so this writes into the scratch folder only while inScratch holds the
    // working directory. A failed ASSERT returns from this helper alone; the calling test goes on.
    static void WriteObjects(int track, const std::vector<unsigned char>& bytes) {
        fs::path folder = fs::path("base/maps") / std::to_string(track) / "points";
        fs::create_directories(folder);
        FILE* file = std::fopen((folder / "objects.dat").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Opening with "wb" has already made the file, so an empty vector still leaves a file of
        // zero bytes, which is a different case from no file.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Members are built in declaration order and destroyed in reverse: the folder must exist
    // before inScratch enters it, and inScratch must let go of it before the folder is destroyed.
    test_support::ScratchDir scratch{"track_objects"};
    test_support::WorkingDirectory inScratch{scratch.Path()};
    const fs::path& folder_ = scratch.Path();
};

TEST_F(TrackObjectFileTest, RecordsReadInFileOrderAndSaveBackByteForByteWhateverTheTrack) {
    // A count of 3, then four words a record in the order firstValue, x, y, z: {7, 10, -2, 300},
    // {-1, -40, 0, 5} and {2147483647, 1, 2, 3}.
    const std::vector<unsigned char> file = Words({3, 7, 10, -2, 300, -1, -40, 0, 5, 2147483647, 1, 2, 3});
    WriteObjects(17, file);
    ASSERT_TRUE(LoadTrackObjects(17));
    ASSERT_EQ(gTrackObjectCount, 3);
    EXPECT_EQ(gTrackObjects[0].firstValue, 7);
    EXPECT_EQ(gTrackObjects[0].x, 10);
    EXPECT_EQ(gTrackObjects[0].y, -2);
    EXPECT_EQ(gTrackObjects[0].z, 300);
    EXPECT_EQ(gTrackObjects[1].firstValue, -1);
    EXPECT_EQ(gTrackObjects[1].x, -40);
    EXPECT_EQ(gTrackObjects[2].firstValue, 2147483647);
    EXPECT_EQ(gTrackObjects[2].z, 3);
    EXPECT_EQ(gTrackObjects[2].body, nullptr);

    SaveTrackObjects();
    // The save goes to one fixed name directly under base/maps, not to the folder of track 17 the
    // records came from.
    EXPECT_EQ(ReadBytes("base/maps/objects_1.dat"), file);
}

TEST_F(TrackObjectFileTest, AFullTableAndAnEmptyOneRoundTrip) {
    std::vector<int32_t> full = {MAX_TRACK_OBJECTS};
    // Record k is k, 10k, -k, k squared, so k = 3 gives 3, 30, -3, 9. Records that differ expose
    // any that are swapped or skipped.
    for (int k = 0; k < MAX_TRACK_OBJECTS; ++k) full.insert(full.end(), {k, k * 10, -k, k * k});
    // The full file comes first, so the load of the empty one has a table to clear and the count
    // checked after the loop is its doing.
    const std::vector<std::vector<unsigned char>> files = {Words(full), Words({0})};
    for (const std::vector<unsigned char>& file : files) {
        WriteObjects(1, file);
        ASSERT_TRUE(LoadTrackObjects(1));
        SaveTrackObjects();
        EXPECT_EQ(ReadBytes("base/maps/objects_1.dat"), file);
    }
    EXPECT_EQ(gTrackObjectCount, 0);  // count 0 leaves an empty table
}

TEST_F(TrackObjectFileTest, BytesAfterTheLastRecordAreNotRead) {
    // The count of 1 covers four words; the three 99s after them do not make the file invalid.
    // Only a file too short for its count is refused.
    WriteObjects(2, Words({1, 4, 5, 6, 7, 99, 99, 99}));
    ASSERT_TRUE(LoadTrackObjects(2));
    EXPECT_EQ(gTrackObjectCount, 1);
    EXPECT_EQ(gTrackObjects[0].z, 7);
}

// Every refused file leaves an empty table, even after a good one was loaded before it.
TEST_F(TrackObjectFileTest, RefusedFilesLeaveAnEmptyTable) {
    struct Case {
        const char* what;
        int track;
        bool exists;
        std::vector<unsigned char> bytes;
    };
    // All the records the count promises are written too, so the refusal can come only from the
    // count and not from a short file.
    std::vector<int32_t> tooMany = {MAX_TRACK_OBJECTS + 1};
    for (int i = 0; i < 4 * (MAX_TRACK_OBJECTS + 1); ++i) tooMany.push_back(1);
    // Two records need 1 + 8 words, or 36 bytes. Dropping one leaves 35, so only the top byte of
    // the last z is missing.
    std::vector<unsigned char> oneByteShort = Words({2, 1, 2, 3, 4, 5, 6, 7, 8});
    oneByteShort.pop_back();
    // The text case is refused through its count: "tree" read as a little-endian word is
    // 0x65657274, far above the table size. Tracks 0 and 21 get a well-formed file in their
    // folders, so only the track number can refuse them.
    const Case cases[] = {
        {"missing file", 3, false, {}},
        {"empty file", 4, true, {}},
        {"half a count", 5, true, {1, 0}},
        {"count -1", 6, true, Words({-1, 1, 2, 3, 4})},
        {"count 51", 7, true, Words(tooMany)},
        {"count 2, one record", 8, true, Words({2, 1, 2, 3, 4})},
        {"one byte short", 9, true, oneByteShort},
        {"text", 10, true, {'t', 'r', 'e', 'e', 's', '\n'}},
        {"track 0", 0, true, Words({1, 1, 2, 3, 4})},
        {"track 21", 21, true, Words({1, 1, 2, 3, 4})},
    };
    WriteObjects(1, Words({1, 1, 2, 3, 4}));
    for (const Case& c : cases) {
        // Loading the good file before each case puts the count back to 1; otherwise the 0 checked
        // below could be left over from the case before.
        ASSERT_TRUE(LoadTrackObjects(1));
        ASSERT_EQ(gTrackObjectCount, 1);
        if (c.exists) WriteObjects(c.track, c.bytes);
        EXPECT_FALSE(LoadTrackObjects(c.track)) << c.what;
        EXPECT_EQ(gTrackObjectCount, 0) << c.what;
    }
}

TEST_F(TrackObjectFileTest, SavingWithoutTheFolderWritesNothing) {
    gTrackObjectCount = 1;
    gTrackObjects[0] = TrackObject{1, 2, 3, 4, nullptr};
    SaveTrackObjects();
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Puts the sound switch and the track's collision model aside for each test and gives them back
// afterwards. Without a track model nothing lies under a body, which the falling check depends on.
class TrackObjectBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = gSoundOn;
        gSoundOn = false;
        collision = gTrackCollisionModel;
        gTrackCollisionModel = nullptr;
        ForgetTrackObjectBodies();
        gTrackObjectCount = 0;
    }
    void TearDown() override {
        DestroyRaceWorld();
        gSoundOn = sound;
        gTrackCollisionModel = collision;
        gTrackObjectCount = 0;
    }
    bool sound = false;
    MeshModel* collision = nullptr;
};

TEST_F(TrackObjectBodyTest, ABoxBodyWithTheGivenSizeMassAndPlaceAndNoController) {
    ASSERT_TRUE(SetUpRace(1));
    // Taken after SetUpRace because the cars are already bodies of the new world; only the
    // difference belongs to the object.
    const s32 before = gSimulator->GetRigidBodyCount();
    // The arguments are position (10, 20, -30), size (2, 1, 4), mass 10 and table slot 3.
    ASSERT_TRUE(CreateTrackObjectBody(10, 20, -30, 2, 1, 4, 10, 3));
    neRigidBody* body = gTrackObjects[3].body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), before + 1);
    const neV3 position = body->GetPos();
    EXPECT_FLOAT_EQ(position.x, 10);
    EXPECT_FLOAT_EQ(position.y, 20);
    EXPECT_FLOAT_EQ(position.z, -30);
    EXPECT_FLOAT_EQ(body->GetMass(), 10);
    EXPECT_FLOAT_EQ(body->GetSleepingParameter(), 0.01f);
    EXPECT_TRUE(body->IsCollideConnected());
    const neV3 inertia = body->GetInertiaTensor();
    // The largest side is z, 4, so the expected value is 2 x 16 x 10 / 3, about 106.67.
    EXPECT_NEAR(inertia.x, 2 * 16 * 10 / 3.0f, 1e-3);  // 2 x (largest side)^2 x mass / 3
    body->BeginIterateGeometry();
    neV3 size;
    neGeometry* box = body->GetNextGeometry();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->GetBoxSize(size));
    EXPECT_FLOAT_EQ(size.x, 2);
    EXPECT_FLOAT_EQ(size.y, 1);
    EXPECT_FLOAT_EQ(size.z, 4);
    // The body owns a second geometry that has no box shape. It still takes a place in the
    // simulator's pool, which is why the room test below divides by two.
    neGeometry* spare = body->GetNextGeometry();
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(spare->GetBoxSize(size));
    EXPECT_EQ(body->GetNextGeometry(), nullptr);
    body->BeginIterateController();
    EXPECT_EQ(body->GetNextController(), nullptr);

    gSimulator->Advance(0.5f, 4);  // nothing below it: it falls
    EXPECT_LT(body->GetPos().y, 19.0f);
}

TEST_F(TrackObjectBodyTest, NoBodyWithoutAWorldOrOutsideTheTable) {
    // Slot 0 is valid, so this refusal comes from the missing world alone; the call must stay
    // ahead of SetUpRace.
    EXPECT_FALSE(CreateTrackObjectBody(0, 0, 0, 1, 1, 1, 1, 0));
    ASSERT_TRUE(SetUpRace(1));
    const s32 before = gSimulator->GetRigidBodyCount();
    EXPECT_FALSE(CreateTrackObjectBody(0, 0, 0, 1, 1, 1, 1, -1));
    EXPECT_FALSE(CreateTrackObjectBody(0, 0, 0, 1, 1, 1, 1, MAX_TRACK_OBJECTS));
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), before);
}

// The race world's pools hold the four cars and 40 two-geometry objects; the next is refused whole.
TEST_F(TrackObjectBodyTest, AWorldWithoutRoomMakesNoHalfBody) {
    ASSERT_TRUE(SetUpRace(1));
    int made = 0;
    // The bound is tested first, so the call is not made with a slot past the table. Unit boxes
    // placed 3 apart do not overlap.
    while (made < MAX_TRACK_OBJECTS && CreateTrackObjectBody(0, static_cast<float>(made) * 3, 0, 1, 1, 1, 1, made))
        ++made;
    // The cars take 8 geometries and each object 2, so the 40 objects mean a pool of 88: (88 - 8)
    // / 2 = 40.
    EXPECT_EQ(made, (RaceSimulatorSizeInfo().geometriesCount - 8) / 2);
    // Guards the next line, where a completely filled table would make the index run past its end.
    ASSERT_LT(made, MAX_TRACK_OBJECTS);
    EXPECT_EQ(gTrackObjects[made].body, nullptr);
    // The refused attempt must not keep a rigid body either, or the count would be one higher.
    EXPECT_EQ(gSimulator->GetRigidBodyCount(), 4 + made);
}

TEST_F(TrackObjectBodyTest, TheWorldTakesTheBodiesWithItWhenItGoes) {
    ASSERT_TRUE(SetUpRace(1));
    gTrackObjectCount = 2;
    ASSERT_TRUE(CreateTrackObjectBody(0, 0, 0, 1, 1, 1, 1, 0));
    ASSERT_TRUE(CreateTrackObjectBody(5, 0, 0, 1, 1, 1, 1, 1));
    DestroyRaceWorld();
    EXPECT_EQ(gTrackObjects[0].body, nullptr);
    EXPECT_EQ(gTrackObjects[1].body, nullptr);
    ApplyTrackObjectTransforms();  // touches no freed body
    // A new race's world starts without them.
    ASSERT_TRUE(SetUpRace(1));
    EXPECT_EQ(gTrackObjects[0].body, nullptr);
}

TEST(TrackObjectLoops, DrawNothingAndLeaveTheModelViewAsTheyFoundIt) {
    test_gl::Context context;
    ASSERT_TRUE(context.Create(64, 64));
    const bool sound = gSoundOn;
    MeshModel* collision = gTrackCollisionModel;
    gSoundOn = false;
    gTrackCollisionModel = nullptr;
    ASSERT_TRUE(SetUpRace(1));
    gTrackObjectCount = 2;
    gTrackObjects[0] = TrackObject{0, 100, -50, 25, nullptr};
    gTrackObjects[1] = TrackObject{0, -3, 7, 9, nullptr};
    // Must follow the assignment of slot 0, which would overwrite the new body pointer with null.
    // Slot 0 now has a body and slot 1 none, so the loops meet both kinds.
    ASSERT_TRUE(CreateTrackObjectBody(12, 34, 56, 1, 1, 1, 1, 0));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A matrix other than identity, so a loop that reset the matrix instead of restoring it would
    // be noticed.
    glTranslatef(1, 2, 3);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    GLint depthBefore = 0, depthAfter = 0;
    // A push without its pop can leave equal matrix values, so the stack depth is compared as
    // well.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    // Unlike the matrix, the colour is not restored: the loops leave it white, and starting from
    // another colour proves that they set it.
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    ApplyTrackObjectTransforms();
    TranslateTrackObjects();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after[i], before[i], 1e-4) << i;
    EXPECT_EQ(depthAfter, depthBefore);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    const std::vector<unsigned char> pixels = test_gl::ReadPixels(0, 0, 64, 64);
    // Steps over four bytes a pixel and looks at the first only, which is enough because anything
    // drawn in the white left by the loops would show there.
    for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 0) << "something was drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    DestroyRaceWorld();
    gTrackObjectCount = 0;
    gSoundOn = sound;
    gTrackCollisionModel = collision;
}

}  // namespace
