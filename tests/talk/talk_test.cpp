// Talk boxes as a run drives them: the line a marker asks for, whichever contact of the step comes first; the
// closing sequence on real time while the run is paused; the non-player box's late disable; portraits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "options/localizing_manager.h"
#include "stage/types.h"
#include "stage/state/judgement.h"
#include "talk/talk_box.h"
#include "talk/types.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::talk;
using nlohmann::json;
using stage::Judgement;

namespace {

// A sensor at x = 0 carrying a box (tag `sensor_tag`, component `box_type`), and a marker (tag `marker_tag`,
// component `marker`) on a kinematic level that starts out of reach. `marker_first` builds the marker's collider
// before the sensor's, which turns round the order in which the step tells the two about their contact.
json talk_scene(bool marker_first, const std::string& sensor_tag, const std::string& box_type,
                const std::string& marker_tag, json marker) {
  json sensor = {{"name", "Sensor"},
                 {"tag", sensor_tag},
                 {"components",
                  {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {1, 4, 2}}},
                   {{"type", box_type}, {"exitText", "Talk/Box/Line"}, {"TextBox", "Talk/Box"}}}}};
  json level = {{"name", "Level"},
                {"position", {5, 0, 0}},
                {"components", {{{"type", "Rigidbody"}, {"is_kinematic", true}, {"use_gravity", false}}}},
                {"children",
                 {{{"name", "Marker"},
                   {"tag", marker_tag},
                   {"components", {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {0.5, 4, 2}}}, marker}}}}}};
  json children = {
      {{"name", "State"}, {"components", {{{"type", "Judgement"}}}}},
      {{"name", "CharacterInfo"}, {"components", {{{"type", "CharacterInfo"}, {"charanumber", 100}}}}},
      {{"name", "Box"},
       {"active", false},
       {"components", {{{"type", "Animator"}, {"controller", "Animators/TalkBox"}}}},
       {"children", {{{"name", "Line"}, {"components", {{{"type", "Text"}}}}}}}},
  };
  children.push_back(marker_first ? level : sensor);
  children.push_back(marker_first ? sensor : level);
  return {{"name", "Talk"}, {"children", children}};
}

// A headless engine with the talk types and a fixture built from a description.
class TalkRig {
 public:
  void build(const json& root) {
    Template t{std::make_shared<const json>(root), "talk fixture"};
    made = e->instantiate(t);
    ASSERT_TRUE(made) << ::testing::PrintToString(e.log().texts());
    e.run(1);
  }
  // An object of the fixture by its path under the root, active or not; null once destroyed.
  GameObject* lookup(std::string_view path) {
    GameObject* root = made.get();
    return root ? root->find_child(path) : nullptr;
  }
  GameObject& find(std::string_view path) {
    GameObject* o = lookup(path);
    if (!o) throw std::runtime_error("missing " + std::string(path));
    return *o;
  }
  // Brings the marker onto the sensor; the contact comes with the next physics step.
  void touch() { find("Level").transform().set_position({0, 0, 0}); }
  std::string shown() { return find("Box/Line").get_component<Text>()->text; }
  std::string line(int n) { return options::LocalizingManager::Instance().GetValue(std::to_string(n)); }
  Judgement& state() { return *Judgement::instance; }

  cadence::testing::TestEngine e;
  Ref<GameObject> made;
};

class Talk : public ::testing::Test, public TalkRig {};

TEST(TalkOrder, ThePlayersBoxShowsTheCharactersLineWhicheverContactIsToldFirst) {
  for (bool marker_first : {false, true}) {
    SCOPED_TRACE(marker_first ? "marker told first" : "box told first");
    TalkRig t;  // each order in an engine of its own
    auto& e = t.e;
    auto find = [&](std::string_view p) -> GameObject& { return t.find(p); };
    auto line = [&](int n) { return t.line(n); };
    t.build(talk_scene(marker_first, "Charainfo", "TalkBox", "TalkCollider",
                     {{"type", "TalkCollider"}, {"TalkNumber", 3}, {"EmoNumber", 2}}));
    EXPECT_FALSE(find("Box").active_self());
    t.touch();
    e.run(2);
    ASSERT_FALSE(line(103).empty());
    EXPECT_NE(line(103), line(3));
    EXPECT_TRUE(find("Box").active_self());
    EXPECT_EQ(t.state().GetTalkNumber, 3);
    EXPECT_EQ(t.state().TotalTalkNumber, 103);
    EXPECT_EQ(t.shown(), line(103));
    EXPECT_EQ(t.made->get_component_in_children<TalkBox>()->Talk, line(103));
    EXPECT_TRUE(find("Box").get_component<Animator>()->current_state().is_name("dialogpop"));
    EXPECT_TRUE(e.log().contains("대사창 쳤다"));
    EXPECT_TRUE(t.lookup("Level/Marker"));  // opening markers stay
  }
}

TEST_F(Talk, AClosingMarkerClosesThenHidesTheBoxOnRealTimeWhileTheRunIsPaused) {
  // The sensor is the player here: the closing marker answers to the tag "Player".
  build(talk_scene(false, "Player", "TalkBox", "TalkClose", {{"type", "TalkClose"}}));
  find("Box").set_active(true);
  find("Box/Line").get_component<Text>()->text = "a line";
  touch();
  e.run(1);
  ASSERT_TRUE(e.log().contains("Dialog close"));
  e->time().set_time_scale(0);
  e.run(1);
  EXPECT_TRUE(find("Box").get_component<Animator>()->current_state().is_name("dialogclose"));
  EXPECT_FALSE(state().TalkClose);  // the box took the request
  EXPECT_TRUE(find("Box").active_self());
  e.run_seconds(0.1);
  EXPECT_TRUE(find("Box").active_self());  // the closing animation plays first
  e.run_seconds(0.15);
  EXPECT_FALSE(find("Box").active_self());
  EXPECT_EQ(shown(), "");
  EXPECT_FALSE(state().TalkDisable);
  e.run_seconds(0.2);
  EXPECT_FALSE(lookup("Level/Marker"));  // the closing marker removed itself
  EXPECT_EQ(e->time().time_scale(), 0.f);
}

TEST_F(Talk, TheNonPlayerBoxOpensLateForgetsItsNumberAndFallsToAnEarlierClosesDisable) {
  build(talk_scene(false, "NPC", "NPCBox", "NPCcollider",
                   {{"type", "NPCcollider"}, {"TalkNumber", 4}, {"EmoNumber", 0}}));
  // A close was asked for 0.3 s before this line opens: its disable request comes 0.2 s after the close.
  state().NPCClose = true;
  e.run_seconds(0.2);
  state().NPCDisable = true;
  e.run(1);
  touch();
  e.run(2);
  EXPECT_TRUE(e.log().contains("npc too"));
  EXPECT_TRUE(e.log().contains("npc 쳤다"));
  EXPECT_FALSE(lookup("Level/Marker"));  // removed on its first touch
  e.run_seconds(0.15);
  EXPECT_EQ(shown(), line(4));
  EXPECT_EQ(state().TotalNPCNumber, 4);
  EXPECT_TRUE(find("Box").active_self());
  e.run_seconds(0.4);  // 0.5 s after the disable request
  EXPECT_FALSE(find("Box").active_self());
  EXPECT_EQ(shown(), "");
  e.run_seconds(0.7);
  EXPECT_EQ(state().GetNPCNumber, 0);
  EXPECT_EQ(state().TotalNPCNumber, 0);
}

TEST_F(Talk, PortraitsShowTheRequestedExpressionAndMouth) {
  build({{"name", "Talk"}, {"children", {{{"name", "State"}, {"components", {{{"type", "Judgement"}}}}}}}});
  auto sprite = [](float w) {
    auto s = std::make_shared<Sprite>();
    s->size = {w, w};
    return Resource<Sprite>(s, "s");
  };
  GameObject& face = e->create_object("Face");
  auto& portrait = face.add_component<Portraint>();
  portrait.Emotion = {sprite(1), sprite(2)};
  auto& face_image = face.add_component<Image>();
  GameObject& mouth = e->create_object("Mouth");
  auto& shapes = mouth.add_component<PortraitMouse>();
  Resource<Sprite>* all[] = {&shapes.Mu, &shapes.Hi, &shapes.No, &shapes.Ae, &shapes.Lak,
                             &shapes.Tuk, &shapes.Huk, &shapes.Chu, &shapes.Chutwo};
  for (int i = 0; i < 9; ++i) *all[i] = sprite(10.f + i);
  auto& mouth_image = mouth.add_component<Image>();
  e.run(1);

  struct Case {
    int emotion;
    float width;   // of the face shown after the request; 0: none yet
    int left;      // the request after one frame
  };
  for (const Case c : {Case{0, 0, 0}, Case{2, 2, 0}, Case{3, 2, 0}, Case{1, 1, 0}, Case{-1, 1, 0}}) {
    SCOPED_TRACE(c.emotion);
    state().emotion = c.emotion;
    e.run(1);
    EXPECT_EQ(state().emotion, c.left);
    if (c.width == 0)
      EXPECT_FALSE(face_image.sprite);
    else
      EXPECT_EQ(face_image.sprite->size.x, c.width);
  }
  for (const auto& [mouse, width] : {std::pair{0, 10.f}, {3, 13.f}, {8, 18.f}, {9, 10.f}, {-2, 10.f}}) {
    SCOPED_TRACE(mouse);
    state().mouse = mouse;
    e.run(1);
    EXPECT_EQ(mouth_image.sprite->size.x, width);
  }
}

TEST_F(Talk, AFixedLineShowsItsRowAndAMissingRowIsEmpty) {
  build({{"name", "Lines"},
         {"children",
          {{{"name", "Known"},
            {"components", {{{"type", "Text"}}, {{"type", "TextGenerator"}, {"exittext", "Lines/Known"}, {"talknumber", 22}}}}},
           {{"name", "Missing"},
            {"components",
             {{{"type", "Text"}, {"text", "left over"}},
              {{"type", "TextGenerator"}, {"exittext", "Lines/Missing"}, {"talknumber", 987654}}}}}}}});
  ASSERT_FALSE(line(22).empty());
  EXPECT_EQ(find("Known").get_component<Text>()->text, line(22));
  EXPECT_EQ(find("Missing").get_component<Text>()->text, "");
}

}  // namespace
