// A story scene built in code for the tests: the story interface (dialogue and speaker boxes, log, choice panel
// with 20 buttons, item grid), a scene manager, and conversations made of nodes on child objects.
#pragma once

#include <string>
#include <vector>

#include "story/branching.h"
#include "story/dialogue.h"
#include "story/helpers.h"
#include "story/scene_manager.h"
#include "story/staging_seam.h"
#include "story/stats.h"
#include "story/ui_manager.h"
#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence::story::testing {

// Gives each test a fresh engine and a wired story interface, with the shared story state reset on
// the way in and out. A test adds conversations and nodes first, then add_manager if it needs the
// scene manager, and moves time on itself through frames or press_submit. Results are read back
// from the interface objects, as a player would see them. Other fixtures derive from this one and
// replace its staging hooks with real parts.
class StoryFixture : public ::testing::Test {
 protected:
  StoryFixture() {
    reset_story_state();
    register_story_types();
    // Drops hooks left by an earlier test. The counter put in next captures this fixture, so it
    // must not outlive it.
    StagingSeam::get() = {};
    StagingSeam::get().play_talking_beep = [this](const Resource<AudioClip>&) { ++beeps; };
    // With a speed of 0 a line's whole text is there as soon as it runs, so tests can compare it
    // without waiting.
    VNSceneManager::text_scroll_speed = 0;

    GameObject& canvas = cadence::testing::make_canvas(VNProperties::canvas_name);
    ui_object = &engine->create_object("UIManager");
    ui_object->set_active(false);  // wakes once its fields are set
    entire = &cadence::testing::make_box(canvas, "EntireUI", {0, 0, 1920, 400});
    GameObject& box = cadence::testing::make_box(*entire, "Dialogue", {0, 0, 1600, 300});
    GameObject& speaker = cadence::testing::make_box(*entire, "Speaker", {0, 300, 400, 60});
    GameObject& log_object = cadence::testing::make_box(canvas, "Log", {0, 500, 800, 500});
    panel = &cadence::testing::make_box(canvas, "ChoicePanel", {400, 400, 1000, 600});
    GameObject& banner = cadence::testing::make_box(*panel, "Banner", {0, 550, 1000, 50});
    grid = &cadence::testing::make_box(canvas, "ItemGrid", {1400, 500, 500, 500});
    auto& u = ui_object->add_component<UIManager>();
    u.canvas = canvas.get_component<Canvas>();
    u.entire_UI_panel = entire;
    u.text_panel = &box.add_component<Text>();
    u.speaker_panel = &speaker.add_component<Text>();
    u.log_text = &log_object.add_component<Text>();
    u.choice_panel = panel;
    u.choice_text_banner = &banner.add_component<Text>();
    u.item_grid = grid;
    // Button k sits at index k of choice_buttons, which choice_button(k) relies on. Rows are 25
    // apart and 24 high, from 500 down to 25 for the twentieth.
    for (int k = 0; k < ChoiceNode::max_number_of_buttons; ++k) {
      GameObject& b = cadence::testing::make_box(*panel, "Choice" + std::to_string(k), {0, 500.0f - 25 * k, 1000, 24});
      b.add_component<Image>();
      auto& button = b.add_component<Button>();
      cadence::testing::make_box(b, "Text", {0, 0, 1000, 24}).add_component<Text>();
      GameObject& marker = cadence::testing::make_box(b, "Marker", {0, 0, 24, 24});
      marker.add_component<Image>();
      u.choice_buttons.emplace_back(&button);
    }
    ui = &u;
    ui_object->set_active(true);
    panel->set_active(false);
    manager_object = &engine->create_object("VNSceneManager");
    choices = &manager_object->add_component<ChoicesManager>();
  }
  ~StoryFixture() override {
    StagingSeam::get() = {};  // its beep counter is this fixture's
    reset_story_state();
  }

  // The scene manager, added once the conversations exist (it picks among them when it starts).
  VNSceneManager& add_manager(ConversationManager* first, bool load_preferences = false) {
    // The object is already active, so the component wakes inside this call. The fields set below
    // are in time for its start, which comes with a later frame.
    auto& m = manager_object->add_component<VNSceneManager>();
    m.load_user_preferences = load_preferences;
    m.starting_conversation = first;
    manager = &m;
    return m;
  }

  ConversationManager& conversation(const std::string& name) {
    return engine->create_object(name).add_component<ConversationManager>();
  }

  // A node of type T on a new child object of `c`.
  template <class T>
  T& node(ConversationManager& c, const std::string& name) {
    // Nodes run in the order they are created here, and the names of conversation and node
    // together form the "C/First" style path seen in save records.
    return engine->create_object(name, &c.game_object()).template add_component<T>();
  }

  DialogueNode& line(ConversationManager& c, const std::string& name, const std::string& speaker, const std::string& text) {
    auto& d = node<DialogueNode>(c, name);
    d.textbox_title = speaker;
    d.text = text;
    return d;
  }

  AlterStatNode& set_number(ConversationManager& c, const std::string& name, const std::string& stat, float value) {
    auto& n = node<AlterStatNode>(c, name);
    n.stat_type = Stat_Type::Set_Number;
    n.stat_name = stat;
    n.set_number_to = value;
    return n;
  }

  // A scene-data action for a choice button: an operation of the choices manager.
  Event::Binding choice_action(const std::string& operation, Arg arg = {}) {
    // ensure makes the type known if it is not yet, so the operation can be looked up by name.
    const TypeInfo& t = TypeRegistry::global().ensure<ChoicesManager>();
    return Event::Binding{manager_object, &t, t.operation(operation), std::move(arg)};
  }

  void press_submit() {
    // Press and release each get a frame of their own, so the key is seen going down and is up
    // again for the next press. A call therefore moves time on by two frames.
    engine->input().press(Key::Return);
    engine.run(1);
    engine->input().release(Key::Return);
    engine.run(1);
  }
  void frames(int n) { engine.run(n); }

  std::string dialogue() const { return ui->text_panel->text; }
  std::string speaker() const { return ui->speaker_panel->text; }
  Button& choice_button(int k) const { return *ui->choice_buttons[static_cast<size_t>(k)]; }
  // Asks about the whole hierarchy, so a button that is itself on still counts as hidden while the
  // panel is closed.
  bool choice_shown(int k) const { return choice_button(k).game_object().active_in_hierarchy(); }

  // Declared first, so it is built before the other members and destroyed after them. The pointers
  // below own nothing; their objects belong to this engine.
  cadence::testing::TestEngine engine;
  int beeps = 0;
  GameObject* ui_object = nullptr;
  GameObject* entire = nullptr;
  GameObject* panel = nullptr;
  GameObject* grid = nullptr;
  GameObject* manager_object = nullptr;
  UIManager* ui = nullptr;
  VNSceneManager* manager = nullptr;
  ChoicesManager* choices = nullptr;
};

}  // namespace cadence::story::testing
