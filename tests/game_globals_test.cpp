// What a test leaves behind goes when the game's start values are put back.
#include <gtest/gtest.h>

#include "tests/game_globals.h"
#include "tests/test_support.h"

namespace {

int AnswerNo(const char*, const char*, UINT) { return IDNO; }
void NoAction() {}

TEST(GameGlobals, RestoreGivesBackTheValuesHooksAndObjectsOfTheStart) {
    const test_support::GameGlobals start;
    const std::filesystem::path folder = std::filesystem::current_path();
    const Lamp firstLamp = gLamps[0];
    const GLhandleARB lightProgram = gLightProgram;
    const float frameStep = gFrameStep;
    const int money = gMoney;
    const int package = gTuningPackages[17][2];
    const int32_t carModel = gCars[3].model;

    // What a renderer test, a garage test, a race and a menu test leave.
    test_support::ScratchDir scratch("game_globals");
    std::filesystem::current_path(scratch.Path());
    gLightProgram = lightProgram + 7;
    gl::ActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(&NoAction);
    gLamps[0].position[1] = firstLamp.position[1] + 3.0f;
    gFrameStep = frameStep + 2.5f;
    gMoney = money + 1000;
    gTuningPackages[17][2] = package + 5;
    gCars[3].model = carModel + 11;
    gGarageModel = new Ms3dModel();  // freed by the restore, or the leak checker names it
    gCarModels[5] = CarModelPair{new Ms3dModel(), nullptr};
    gCarModels[6] = gCarModels[5];
    gExhaustFireEmitters[2].emitting = false;
    SetMessageBoxHandler(AnswerNo);
    MenuActions actions = CurrentMenuActions();
    actions.endRace = NoAction;
    SetMenuActions(actions);

    start.Restore();
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_EQ(gLightProgram, lightProgram);
    EXPECT_EQ(gl::ActiveTextureARB, nullptr);
    EXPECT_EQ(gLamps[0].position[1], firstLamp.position[1]);
    EXPECT_EQ(gFrameStep, frameStep);
    EXPECT_EQ(gMoney, money);
    EXPECT_EQ(gTuningPackages[17][2], package);
    EXPECT_EQ(gCars[3].model, carModel);
    EXPECT_EQ(gGarageModel, nullptr);
    EXPECT_EQ(gCarModels[5].body, nullptr);
    EXPECT_EQ(gCarModels[6].body, nullptr);
    EXPECT_TRUE(gExhaustFireEmitters[2].emitting);
    EXPECT_NE(CurrentMenuActions().endRace, &NoAction);
    // The real handler is back: a recorder now sees the boxes again.
    const MessageBoxHandler handler = SetMessageBoxHandler(nullptr);
    SetMessageBoxHandler(handler);
    EXPECT_NE(handler, &AnswerNo);
}

}  // namespace
