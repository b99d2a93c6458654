// Puts the game's globals, hooks and working folder back after every test, so that no test sees
// what another one left: the binary runs in one process, shuffled or not, as one process per test.
#include <gtest/gtest.h>

#include <memory>

#include "tests/game_globals.h"

namespace {

class GameGlobalsReset : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        mStart = std::make_unique<test_support::GameGlobals>();
    }
    // After the fixture's own TearDown and destructor.
    void OnTestEnd(const testing::TestInfo&) override {
        if (mStart) mStart->Restore();
    }
    std::unique_ptr<test_support::GameGlobals> mStart;
};

const bool gResetRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new GameGlobalsReset);
    return true;
}();

}  // namespace
