// The consent pop-up by language and answer, the stored layout chooser, and the 4:3 camera fitter.
#include <gtest/gtest.h>

#include "options/consent.h"
#include "options/localizing_manager.h"
#include "options/option_mgr.h"
#include "test_engine.h"

namespace cadence {
using namespace cadence::options;
namespace {

// Drives three option components through real frames: the consent pop-up, the button layout
// chooser and the camera fitter. The pop-up depends on the device locale and on the stored answer,
// both of which have to be in place before the options holder and the pop-up's component wake.
// From then on the tests run game time past the half-second delay and read the outcome from the
// pop-up's object, the time scale and the settings. Where a test goes through a table of cases it
// builds a new engine for each, so no stored value or live options holder carries over.
class ConsentTest : public ::testing::Test {
 protected:
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
  GameObject* pop = nullptr;
  GDPRPOPUP* consent = nullptr;

  void open_scene(const char* locale) {
    engine->app().set_system_locale(locale);
    engine->create_object("OptionMgr").add_component<OptionMgr>();
    pop = &engine->create_object("Popup");
    // Starts hidden, so a visible pop-up later can only have been switched on by the consent code.
    pop->set_active(false);
    consent = &engine->create_object("GDPR").add_component<GDPRPOPUP>();
    // Handed over before the first frame runs, well ahead of the delay after which the pop-up is
    // shown.
    consent->GDPRPOP = pop;
    engine.run(1);
  }
};

TEST(Consent, ThePopUpShowsHalfASecondInOutsideTheExemptLanguagesAndHoldsTheGame) {
  struct Case {
    const char* locale;
    bool shows;
  };
  const Case cases[] = {{"de_DE", true}, {"en_US", true}, {"nl_NL", true}, {"ja_JP", false},
                        {"ko_KR", false}, {"th_TH", false}, {"id_ID", false}};
  for (const Case& c : cases) {
    testing::TestEngine fresh{std::string(CADENCE_TEST_DATA_DIR)};
    fresh->app().set_system_locale(c.locale);
    fresh->create_object("OptionMgr").add_component<OptionMgr>();
    GameObject& popup = fresh->create_object("Popup");
    popup.set_active(false);
    fresh->create_object("GDPR").add_component<GDPRPOPUP>().GDPRPOP = &popup;
    fresh.run_seconds(0.4);
    EXPECT_FALSE(popup.active_self()) << c.locale;
    // 0.4 s and 0.2 s make 0.6 s, so the two checks stand on either side of the half second.
    fresh.run_seconds(0.2);
    EXPECT_EQ(popup.active_self(), c.shows) << c.locale;
    // A time scale of 0 holds the game while the question is open; in the exempt languages it
    // stays 1.
    EXPECT_EQ(fresh->time().time_scale(), c.shows ? 0 : 1) << c.locale;
    EXPECT_EQ(OptionMgr::instance->GDPRuser, c.shows) << c.locale;
  }
}

TEST_F(ConsentTest, AgreeingSavesAndGoesOnWhileRefusingSavesAndQuits) {
  open_scene("de_DE");
  engine.run_seconds(0.6);
  ASSERT_TRUE(pop->active_self());
  // The refusal comes first and the agreement follows in the same scene, so the stored answer is
  // seen going from 0 to 1.
  consent->GDPRgetDisagree();
  EXPECT_TRUE(engine->app().quit_requested());
  EXPECT_EQ(engine->time().time_scale(), 1);
  EXPECT_EQ(engine->settings().get_int("GDPRuser"), 1);
  EXPECT_EQ(engine->settings().get_int("GDPRagree"), 0);

  consent->GDPRgetAgree();
  EXPECT_FALSE(pop->active_self());
  EXPECT_EQ(engine->settings().get_int("GDPRagree"), 1);
  // Settings that are no longer dirty show that the answer was written out and not just set in
  // memory.
  EXPECT_FALSE(engine->settings().dirty());
}

TEST_F(ConsentTest, GivenConsentIsNotAskedAgainAndTheContactButtonOpensOnlyHttps) {
  // Stored before the scene is opened, because the options holder reads the settings when it
  // starts.
  engine->settings().set_int("GDPRagree", 1);
  open_scene("de_DE");
  engine.run_seconds(1);
  EXPECT_FALSE(pop->active_self());
  EXPECT_EQ(engine->time().time_scale(), 1);

  for (const char* url : {"http://example.org/contact", "mailto:someone@example.org", "https://example.org/contact"}) {
    consent->contactUrl = url;
    consent->ContactUs();
  }
  // Three addresses were tried and one was opened: plain http and mailto are both turned away.
  EXPECT_EQ(engine->app().opened_urls(), std::vector<std::string>{"https://example.org/contact"});
}

TEST(ButtonChoose, ShowsTheStoredLayoutAndFallsBackToTheFirstForOneItDoesNotHave) {
  struct Case {
    int stored, shown, after;
  };
  // With three layouts the valid indices are 0 to 2, so 3 and -2 both show layout 0, and the
  // options holder's own value is corrected to 0 as well.
  const Case cases[] = {{1, 1, 1}, {3, 0, 0}, {-2, 0, 0}};
  for (const Case& c : cases) {
    testing::TestEngine engine;
    engine->settings().set_int("SaveButton", c.stored);
    engine->create_object("OptionMgr").add_component<OptionMgr>();
    engine.run(1);
    GameObject& screen = engine->create_object("Stage buttons");
    // Kept inactive while the layouts are added, so the chooser wakes with its list complete.
    screen.set_active(false);
    auto& chooser = screen.add_component<ButtonChoose>();
    std::vector<GameObject*> layouts;
    for (int i = 0; i < 3; ++i) {
      GameObject& layout = engine->create_object("Layout" + std::to_string(i));
      layout.set_active(false);
      chooser.ButtonSet.push_back(&layout);
      layouts.push_back(&layout);
    }
    screen.set_active(true);
    engine.run(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layouts[i]->active_self(), i == c.shown) << c.stored << " layout " << i;
    EXPECT_EQ(OptionMgr::instance->Button, c.after) << c.stored;
  }
}

TEST(CameraResolution, FitsAFourByThreePictureWithBlackBands) {
  struct Case {
    int width, height;
    Rect viewport;
  };
  // At 1920x1080 a 4:3 picture is 1440 wide: 1440/1920 = 0.75, and the remaining 0.25 is split
  // into two side bands of 0.125. At 1080x1920 it is 810 high: 810/1920 = 0.421875, with 0.2890625
  // above and below. 1024x768 is 4:3 already and fills the screen.
  const Case cases[] = {{1920, 1080, {0.125f, 0, 0.75f, 1}}, {1080, 1920, {0, 0.2890625f, 1, 0.421875f}},
                        {1024, 768, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    testing::TestEngine engine;
    engine->app().screen_width = c.width;
    engine->app().screen_height = c.height;
    GameObject& o = engine->create_object("Main Camera");
    Camera& camera = o.add_component<Camera>();
    o.add_component<CameraResolution>();
    engine.run(1);
    EXPECT_NEAR(camera.viewport_rect.x, c.viewport.x, 1e-5) << c.width << "x" << c.height;
    EXPECT_NEAR(camera.viewport_rect.y, c.viewport.y, 1e-5) << c.width << "x" << c.height;
    EXPECT_NEAR(camera.viewport_rect.width, c.viewport.width, 1e-5) << c.width << "x" << c.height;
    EXPECT_NEAR(camera.viewport_rect.height, c.viewport.height, 1e-5) << c.width << "x" << c.height;
    // The whole screen is cleared to opaque black first, since the bands lie outside the viewport
    // the camera draws to.
    EXPECT_TRUE(camera.clear_screen_first);
    EXPECT_EQ(camera.screen_clear_color, (Color{0, 0, 0, 1}));
  }
}

}  // namespace
}  // namespace cadence
