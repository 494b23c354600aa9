// The title's sign-in against a real backend: a guest sign-in and the start button's way on.
#include <gtest/gtest.h>

#include "online/sign_in.h"
#include "online_fixture.h"
#include "title_scene.h"

namespace cadence::testing {
namespace {

using TitleTest = OnlineTest;

// Builds the title with its start button on the fixture's engine, pumps until LoadingEnd turns
// true and checks what the sign-in left behind. The second test waits the same way, then presses
// the button and brackets the scene change between 1.9 and 2.1 seconds.
TEST_F(TitleTest, WithTheBackendTheTitleSignsInAsGuestAndThePopupStaysHidden) {
  StartBtn& button = title_with_start_button(*engine);
  ASSERT_TRUE(pump_until([&] { return chara->LoadingEnd; }));
  EXPECT_EQ(chara->UserPlatform, "Guest");
  EXPECT_FALSE(button.lostpopup->active_self());
  EXPECT_TRUE(engine.log().contains("SocialManager SignIn : false"));
}

TEST_F(TitleTest, TheStartButtonLeadsTwoSecondsLaterToTheHubOnceTheTutorialIsDone) {
  for (bool done : {false, true}) {
    StartBtn& button = title_with_start_button(*engine);
    ASSERT_TRUE(pump_until([&] { return chara->LoadingEnd; }));
    UserDataManager::Instance().User().IsTutorial = done;
    std::string before = engine->scenes().active_scene()->name();
    button.StartClick();
    engine.run_seconds(1.9);
    EXPECT_EQ(engine->scenes().active_scene()->name(), before);
    engine.run_seconds(0.2);
    EXPECT_EQ(engine->scenes().active_scene()->name(), done ? "05_Hub" : "02_Intro");
    // The flag would stay true from this round, and the next round's wait would end before its own
    // title had signed in.
    chara->LoadingEnd = false;
  }
}

}  // namespace
}  // namespace cadence::testing
