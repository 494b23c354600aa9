// The conversation runner: node order, starting, finishing, stepping back, chains and loops, advancing input,
// the log and the text settings.
#include <gtest/gtest.h>

#include "player/chara_mgr.h"
#include "story_fixture.h"

namespace cadence::story {
namespace {

using Story = testing::StoryFixture;

// A node that counts what the runner does to it and finishes when told to (or at once).
class Probe : public Node {
 public:
  // Node is the base; the counters below are test state and are left out of the reflected fields.
  static void reflect(Reflect<Probe>& r) { r.name("Probe").base<Node>(); }
  int runs = 0, presses = 0, stops = 0;
  bool instant = false;
  // Unless instant is set, the node stays current after running, so a test decides with
  // Button_Pressed or Finish_Node when the conversation moves on.
  void Run_Node() override {
    ++runs;
    if (instant) Finish_Node();
  }
  void Button_Pressed() override {
    ++presses;
    // The press is counted before this call, because finishing can run the next node, or end the
    // conversation, before it returns.
    Finish_Node();
  }
  void Stop_Node() override {
    ++stops;
    // The base version still has to run after the count, so that stopping a Probe does what
    // stopping any other node does.
    Node::Stop_Node();
  }
};

TEST_F(Story, NodesAreCollectedDepthFirstSkippingInactiveObjects) {
  auto& c = conversation("C");
  auto& own = c.game_object().add_component<Probe>();
  auto& a = node<Probe>(c, "A");
  // A1 hangs under A, not under the conversation, so a breadth-first walk would put it after B and
  // fail the comparison below.
  auto& a1 = engine->create_object("A1", &a.game_object()).add_component<Probe>();
  auto& b = node<Probe>(c, "B");
  auto& b_second = b.game_object().add_component<Probe>();
  node<Probe>(c, "Off").game_object().set_active(false);
  // The list is read after a frame, so the nodes and the inactive flag must be in place before it.
  frames(1);
  std::vector<Node*> got;
  for (auto& n : c.all_nodes) got.push_back(n.get());
  // Pointers are compared, so both identity and order count: the conversation's own object first,
  // A and its child before B, then B's two components in the order they were added.
  EXPECT_EQ(got, (std::vector<Node*>{&own, &a, &a1, &b, &b_second}));
}

TEST_F(Story, RunsNodesInTurnAndFinishesAfterTheLast) {
  auto& c = conversation("C");
  auto& a = node<Probe>(c, "A");
  auto& b = node<Probe>(c, "B");
  frames(1);
  c.Start_Conversation();
  EXPECT_EQ(VNSceneManager::current_conversation.get(), &c);
  EXPECT_EQ(a.runs, 1);
  EXPECT_EQ(b.runs, 0);
  // The press goes through the conversation to its current node. A finishes and B runs inside this
  // one call, with no frame in between.
  c.Button_Pressed();
  EXPECT_EQ(b.runs, 1);
  EXPECT_EQ(c.cur_node, 1);
  c.Button_Pressed();
  EXPECT_FALSE(c.active);
  EXPECT_TRUE(c.finished_conversation);
  EXPECT_EQ(c.cur_node, 0);
  // Advances reaching the finished conversation do nothing.
  c.Button_Pressed();
  // Button_Pressed was called three times, but only the first two reached a node.
  EXPECT_EQ(a.presses + b.presses, 2);
}

TEST_F(Story, AnEmptyConversationFinishesAtOnceChainsAndIsDestroyed) {
  auto& next = conversation("Next");
  auto& n = node<Probe>(next, "N");
  auto& empty = conversation("Empty");
  empty.destroy_when_finished = true;
  empty.start_conversation_when_done = &next;
  // A Ref turns false once its object is destroyed, so it can be tested afterwards where a plain
  // reference would dangle.
  Ref<GameObject> empty_object = &empty.game_object();
  frames(1);
  empty.Start_Conversation();
  // No frame has passed since the start: the empty conversation finished and started its successor
  // within the same call. The destruction is checked only after the next frame.
  EXPECT_EQ(n.runs, 1);
  EXPECT_EQ(VNSceneManager::current_conversation.get(), &next);
  frames(1);
  EXPECT_FALSE(empty_object);
}

TEST_F(Story, StartingAConversationStopsTheActiveOneButStartingPartwayDoesNot) {
  auto& first = conversation("First");
  auto& f0 = node<Probe>(first, "F0");
  auto& other = conversation("Other");
  node<Probe>(other, "O0");
  auto& o1 = node<Probe>(other, "O1");
  auto& third = conversation("Third");
  node<Probe>(third, "T0");
  frames(1);
  first.Start_Conversation();
  // Index 1 runs O1 directly and skips O0. First keeps its active flag and its node is not
  // stopped, though Other is now the one being played.
  other.Start_Conversation_Partway_Through(1);
  EXPECT_EQ(o1.runs, 1);
  EXPECT_EQ(f0.stops, 0);
  EXPECT_TRUE(first.active);
  // A normal start stops the conversation played last, here Other, and with it the node it was on.
  third.Start_Conversation();
  EXPECT_EQ(o1.stops, 1);
  EXPECT_FALSE(other.active);
}

TEST_F(Story, StartAtANodeOfAnotherConversationStartsFromTheBeginning) {
  auto& c = conversation("C");
  auto& c0 = node<Probe>(c, "C0");
  auto& d = conversation("D");
  auto& stranger = node<Probe>(d, "Stranger");
  frames(1);
  // The stranger belongs to D, so the search through C's nodes fails. The error names the node,
  // and C falls back to its first node instead of running a foreign one.
  c.Start_At_Node(&stranger);
  EXPECT_TRUE(engine.log().contains("Node Stranger not found in Start_At_Node. Starting conversation at beginning",
                                    LogLevel::Error));
  EXPECT_EQ(c0.runs, 1);
  EXPECT_EQ(stranger.runs, 0);
}

TEST_F(Story, GoingBackStopsTheNodeClearsTheBoxesAndRunsThePreviousOneAgain) {
  auto& c = conversation("C");
  std::vector<Probe*> p;
  for (int i = 0; i < 4; ++i) p.push_back(&node<Probe>(c, "P" + std::to_string(i)));
  frames(1);
  c.Start_Conversation();
  c.Go_Back_One_Node();  // on the first node: nothing
  EXPECT_EQ(p[0]->runs, 1);
  EXPECT_EQ(p[0]->stops, 0);
  // Three presses lead from P0 to P3. The frame after each one keeps P2's first run and its later
  // rerun in different frames.
  for (int i = 0; i < 3; ++i) {
    c.Button_Pressed();
    frames(1);
  }
  // Probes write no text, so the boxes are filled by hand; finding them empty afterwards must then
  // be the work of stepping back.
  ui->text_panel->text = "line";
  ui->speaker_panel->text = "name";
  c.Go_Back_One_Node();
  EXPECT_EQ(p[3]->stops, 1);
  EXPECT_EQ(p[2]->runs, 2);
  EXPECT_EQ(c.cur_node, 2);
  EXPECT_EQ(dialogue(), "");
  EXPECT_EQ(speaker(), "");
}

// Stepping back onto a node that changes the story's state shows the story as it was, it does not apply the
// change again: no second increment, no toggle back, no new roll.
TEST_F(Story, GoingBackDoesNotApplyStatNodesAgain) {
  // The expected values follow from these: gold goes from 10 to 15 on the first pass, and door
  // from false to true.
  StatsManager::Set_Numbered_Stat("gold", 10);
  StatsManager::Set_Boolean_Stat("door", false);
  auto& c = conversation("C");
  node<Probe>(c, "Start");
  auto& add = node<AlterStatNode>(c, "Add");
  add.stat_type = Stat_Type::Modify_Number;
  add.stat_name = "gold";
  add.modify_number_amount = 5;
  auto& toggle = node<AlterStatNode>(c, "Toggle");
  toggle.stat_type = Stat_Type::Toggle_Boolean;
  toggle.stat_name = "door";
  auto& roll = node<GenerateRandomNumberNode>(c, "Roll");
  roll.Stat_To_Save_To = "roll";
  roll.minimum_random_number = 1;
  // The range is wide so that a second roll would almost surely differ from the first, which makes
  // the equality check below a real test for a new roll.
  roll.maximum_random_number = 1000000;
  auto& after = node<Probe>(c, "After");
  frames(1);
  c.Start_Conversation();
  // One press finishes Start, and Add, Toggle and Roll then run through in the same call until
  // After waits.
  c.Button_Pressed();
  ASSERT_EQ(after.runs, 1);
  float first_roll = StatsManager::Get_Numbered_Stat("roll");
  frames(1);
  c.Go_Back_One_Node();  // onto the roll, which finishes at once and leads back to After
  EXPECT_EQ(after.runs, 2);
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("gold"), 15);
  EXPECT_TRUE(StatsManager::Get_Boolean_Stat("door"));
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("roll"), first_roll);
  // Run normally again (a loop in the story), the nodes apply as usual.
  frames(1);
  c.Start_Conversation();
  c.Button_Pressed();
  // The second normal pass adds 5 to the 15 that stepping back left alone, and toggles door from
  // true back to false.
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("gold"), 20);
  EXPECT_FALSE(StatsManager::Get_Boolean_Stat("door"));
}

// Instant nodes finishing inside their own run would nest one call per node; the runner takes them in turn.
TEST_F(Story, ALongChainOfInstantNodesRunsWithoutNesting) {
  auto& c = conversation("C");
  // If each node ran inside the finish of the one before, the call stack would grow by several
  // calls for each of these 20000 nodes.
  constexpr int count = 20000;
  for (int i = 0; i < count; ++i) {
    auto& n = node<AlterStatNode>(c, "N");
    n.stat_type = Stat_Type::Modify_Number;
    n.stat_name = "steps";
  }
  auto& last = node<Probe>(c, "Last");
  StatsManager::Set_Numbered_Stat("steps", 0);
  for (auto* n : engine->find_objects_of_type<AlterStatNode>()) n->modify_number_amount = 1;
  frames(1);
  c.Start_Conversation();
  EXPECT_EQ(last.runs, 1);
  // Each node adds 1, so the stat shows that none was skipped or run twice. A float holds whole
  // numbers of this size exactly.
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("steps"), count);
}

TEST_F(Story, ConversationsThatStartEachOtherWithinAFrameAreStoppedWithAnError) {
  auto& a = conversation("A");
  auto& b = conversation("B");
  // Neither conversation has nodes, so each finishes as soon as it starts: A starts B, B starts A,
  // and this second start of A in the same frame is refused.
  a.start_conversation_when_done = &b;
  b.start_conversation_when_done = &a;
  frames(1);
  a.Start_Conversation();
  EXPECT_TRUE(engine.log().contains("Conversation A ran again within one frame; stopped there to break the loop",
                                    LogLevel::Error));
  EXPECT_TRUE(b.finished_conversation);
}

TEST_F(Story, AConversationOfInstantNodesThatChainsToItselfStopsAtTheRepeat) {
  auto& a = conversation("A");
  auto& count = node<AlterStatNode>(a, "Count");
  count.stat_type = Stat_Type::Modify_Number;
  count.stat_name = "n";
  count.modify_number_amount = 1;
  a.start_conversation_when_done = &a;
  StatsManager::Set_Numbered_Stat("n", 0);
  frames(1);
  a.Start_Conversation();
  // The first lap raises n from 0 to 1. The repeat is stopped before Count runs again, otherwise n
  // would be at least 2.
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("n"), 1);
  EXPECT_TRUE(engine.log().contains("Conversation A ran again within one frame; stopped there to break the loop",
                                    LogLevel::Error));
}

TEST_F(Story, ALoopThatWaitsAFramePerLapIsNotALoopError) {
  auto& a = conversation("A");
  auto& count = node<AlterStatNode>(a, "Count");
  count.stat_type = Stat_Type::Modify_Number;
  count.stat_name = "n";
  count.modify_number_amount = 1;
  auto& jump = node<IfNode>(a, "Jump");
  // With no conditions to fail, the jump is taken on every lap, so the conversation never ends by
  // itself.
  jump.Number_Of_Conditions = 0;
  jump.Action = Requirement_Met_Action::Jump_to_Middle_of_Conversation;
  jump.Node_To_Switch_To = &count;
  StatsManager::Set_Numbered_Stat("n", 0);
  frames(1);
  a.Start_Conversation();
  frames(2);
  // Only the growth over one frame is compared, so the test does not depend on how many laps the
  // frames before it held.
  float before = StatsManager::Get_Numbered_Stat("n");
  frames(1);
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("n"), before + 1);
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
}

TEST_F(Story, ANodeRunByTheLoaderDoesNotAdvanceButItsNextFinishDoes) {
  auto& c = conversation("C");
  auto& a = node<Probe>(c, "A");
  auto& b = node<Probe>(c, "B");
  frames(1);
  c.Start_Conversation();
  // The flag is set by hand, as a load would. Finish_Node uses it up: it clears the flag and
  // leaves B unrun.
  a.executed_from_load = true;
  a.Finish_Node();
  EXPECT_FALSE(a.executed_from_load);
  EXPECT_EQ(b.runs, 0);
  // The load replays the node and resumes partway at it in the same frame: that second run is allowed.
  b.executed_from_load = true;
  b.Run_Node();
  c.Start_Conversation_Partway_Through(1);
  // One run comes from the direct call and one from starting partway; neither may be taken for a
  // loop.
  EXPECT_EQ(b.runs, 2);
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
  a.Finish_Node();
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
}

// --- the scene manager -----------------------------------------------------------------------------------------

TEST_F(Story, TheFirstConversationStartsOneFrameAfterTheSceneStarts) {
  auto& c = conversation("C");
  auto& a = node<Probe>(c, "A");
  add_manager(&c);
  frames(1);
  EXPECT_EQ(a.runs, 0);
  frames(1);
  EXPECT_EQ(a.runs, 1);
}

TEST(StoryTypes, RegisterUnderTheStoryModuleAndPassTheRegistrysChecks) {
  register_story_types();
  // The registry is global and verify throws on a bad entry, so this covers whatever has been
  // registered by now, not just the two types looked up below.
  EXPECT_NO_THROW(TypeRegistry::global().verify());
  const TypeInfo* pause = TypeRegistry::global().find("story.Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->type, std::type_index(typeid(Pause)));
  // The lookup works by the bare class name as well as by the name with its module, as used for
  // Pause above.
  const TypeInfo* line = TypeRegistry::global().find("DialogueNode");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->qualified_name(), "story.DialogueNode");
  // A node type takes its base's fields over, so scene data can set them.
  EXPECT_NE(line->field("go_to_next_node"), nullptr);
}

TEST(StoryStart, TheStoryNumberPicksTheFirstConversation) {
  struct Case {
    int story;
    const char* expected;
  };
  // 55 and 5 both end at Start, but 5 has an episode field that is left empty here, and its
  // message is expected in that case alone. Episode101 is filled though no case picks it, so
  // mixing it up with 102 would show.
  for (Case k : std::initializer_list<Case>{{0, "E0"}, {7, "E7"}, {102, "E102"}, {203, "Op3"}, {55, "Start"}, {5, "Start"}}) {
    SCOPED_TRACE(k.story);
    // The story keeps static state, such as the current conversation, that outlives an engine, so
    // each case has to begin by clearing it.
    reset_story_state();
    cadence::testing::TestEngine e;
    register_story_types();
    auto& chosen = e->create_object("CharaMgr").add_component<player::CharaMgr>();
    chosen.ChooseStory = k.story;
    // These conversations have no nodes and finish at once; the checks rely on
    // current_conversation still pointing at the one that was started.
    auto make = [&](const char* name) { return &e->create_object(name).add_component<ConversationManager>(); };
    auto& m = e->create_object("VNSceneManager").add_component<VNSceneManager>();
    m.load_user_preferences = false;
    m.starting_conversation = make("Start");
    m.Episode0 = make("E0");
    m.Episode7 = make("E7");
    m.Episode101 = make("E101");
    m.Episode102 = make("E102");
    m.Chara3_op = make("Op3");
    // Two frames are needed, because the first conversation starts one frame after the scene does.
    e.run(2);
    ASSERT_TRUE(VNSceneManager::current_conversation);
    EXPECT_EQ(VNSceneManager::current_conversation->game_object().name, k.expected);
    // An episode field left empty falls back to the scene's own start, and says so.
    EXPECT_EQ(e.log().contains("No first conversation for story 5; starting starting_conversation instead"), k.story == 5);
  }
}

TEST_F(Story, HoldingSubmitAdvancesAtOnceThenEveryFastForwardDelay) {
  auto& c = conversation("C");
  auto& p = node<Probe>(c, "P");
  p.go_to_next_node = false;  // stays current and counts every advance
  add_manager(&c);
  frames(2);
  engine->input().press(Key::Return);
  frames(1);
  EXPECT_EQ(p.presses, 1);
  // The first advance came with the key press. 0.29 s is just short of the 0.3 s delay; the next
  // 0.05 s passes it, and another 0.3 s brings the third advance.
  engine.run_seconds(0.29);
  EXPECT_EQ(p.presses, 1);
  engine.run_seconds(0.05);
  EXPECT_EQ(p.presses, 2);
  engine.run_seconds(0.3);
  EXPECT_EQ(p.presses, 3);
  engine->input().release(Key::Return);
  engine.run_seconds(1);
  EXPECT_EQ(p.presses, 3);
  // Fast-forward advances on its own, at once (the delay has long run out) and then every 0.3 s; hiding the
  // interface ends it.
  manager->Fast_Forward();
  // Advances fall at about 0, 0.3, 0.6 and 0.9 s, so four are added to the three before.
  engine.run_seconds(0.95);
  EXPECT_EQ(p.presses, 7);
  manager->Show_UI(false);
  EXPECT_FALSE(manager->fast_forwarding);
  engine.run_seconds(1);
  EXPECT_EQ(p.presses, 7);
}

TEST_F(Story, NoAdvanceWhilePausedOrWhileTheInterfaceHasTheKeyboard) {
  auto& c = conversation("C");
  auto& p = node<Probe>(c, "P");
  p.go_to_next_node = false;
  add_manager(&c);
  auto& pause = manager_object->add_component<Pause>();
  frames(2);
  pause.PauseGame();
  // Three ways to advance are tried during the pause: the key, the manager's button and
  // fast-forward. The second that follows would hold several fast-forward steps.
  press_submit();
  manager->Button_Pressed();
  manager->Fast_Forward();
  engine.run_seconds(1);
  EXPECT_EQ(p.presses, 0);
  pause.ResumeGame();
  // Fast-forward was asked for during the pause, so it is switched off here; otherwise it could
  // add presses to the single one expected next.
  manager->Stop_Fast_Forward();
  press_submit();
  EXPECT_EQ(p.presses, 1);

  // Submit on a selected button clicks it and does not also advance.
  int clicks = 0;
  Button& b = cadence::testing::make_button(*entire, "Next", {0, 0, 10, 10}, clicks);
  EventSystem::current()->set_selected(&b.game_object());
  press_submit();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(p.presses, 1);
  // A click that hides the selected button still counts as the frame's Submit.
  b.on_click.add_listener([&b] { b.game_object().set_active(false); });
  press_submit();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(p.presses, 1);

  // A focused text entry keeps the keys.
  GameObject& f = cadence::testing::make_box(*entire, "Name", {0, 0, 100, 20});
  auto& field = f.add_component<InputField>();
  EventSystem::current()->set_selected(&f);
  // Without focus the key press below would not be testing a text entry at all, so the test ends
  // here if it is missing.
  ASSERT_TRUE(field.is_focused());
  engine->input().press(Key::Space);
  frames(1);
  engine->input().release(Key::Space);
  frames(1);
  EXPECT_EQ(p.presses, 1);
}

TEST_F(Story, TheLogDropsWholeLinesFromTheFrontAndCategoriesKeepEverything) {
  auto& c = conversation("C");
  add_manager(&c);
  frames(1);
  std::string long_text(90, 'x');
  // Odd entries have a speaker, and every third goes to Aside: 34 lines there and 66 in Default.
  // Together they come to nearly 10000 characters, about twice what the log keeps.
  for (int i = 0; i < 100; ++i) manager->Add_To_Log(i % 2 ? "Mina" : "", std::to_string(i) + long_text, i % 3 ? "Default" : "Aside");
  const std::string& log = manager->Conversation_log();
  EXPECT_LE(log.size(), 5000u);
  // The longest line is 106 characters with its name tags and line break, so dropping whole lines
  // only until the rest fits leaves more than 4800.
  EXPECT_GT(log.size(), 4800u);
  EXPECT_EQ(log.back(), '\n');
  EXPECT_TRUE(log.ends_with("<b>Mina</b>: 99" + long_text + "\n"));
  // Every line kept starts whole: the cut falls right after a line break.
  EXPECT_TRUE(log.rfind("<b>Mina</b>: ", 0) == 0 || std::isdigit(static_cast<unsigned char>(log[0])));
  EXPECT_EQ(ui->log_text->text, log);
  size_t lines = 0;
  for (auto& [category, text] : VNSceneManager::text_logs) lines += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  // The categories are not cut: their line breaks add up to all 100 entries, including those the
  // log has dropped.
  EXPECT_EQ(lines, 100u);
  EXPECT_EQ(VNSceneManager::text_logs.size(), 2u);
  // One line longer than the limit is dropped whole.
  manager->Add_To_Log("", std::string(6000, 'y'), "Default");
  EXPECT_EQ(manager->Conversation_log(), "");
}

TEST_F(Story, AddingALineScrollsTheLogToItsNewestLine) {
  GameObject& view = cadence::testing::make_box(*entire, "LogView", {0, 0, 400, 100});
  auto& scroll = view.add_component<ScrollRect>();
  // The content is ten times as high as its view, so there is a distance to scroll and the
  // position means something.
  GameObject& content = cadence::testing::make_box(view, "Content", {0, 0, 400, 1000});
  scroll.content = content.get_component<RectTransform>();
  scroll.horizontal = false;
  Text& text = cadence::testing::make_box(content, "LogText", {0, 0, 400, 1000}).add_component<Text>();
  ui->log_text = &text;
  auto& c = conversation("C");
  add_manager(&c);
  frames(1);
  // The log is put at its top first, so the 0 expected later can only come from adding the line.
  // No frame runs in between, so the scrolling must happen within Add_To_Log.
  scroll.set_vertical_normalized_position(1);
  ASSERT_NEAR(scroll.vertical_normalized_position(), 1, 1e-4);
  manager->Add_To_Log("Mina", "hello", "Default");
  EXPECT_NEAR(scroll.vertical_normalized_position(), 0, 1e-4);
  EXPECT_EQ(text.text, "<b>Mina</b>: hello\n");
}

TEST(StoryStart, TextSettingsComeFromTheStoredSettingsOnlyWhenAsked) {
  for (bool load : {false, true}) {
    SCOPED_TRACE(load);
    reset_story_state();
    cadence::testing::TestEngine e;
    register_story_types();
    // 31 differs from the default of 18, so the size in use tells whether the stored value was
    // read.
    e->settings().set_int("TextSize", 31);
    e->settings().save();
    auto& m = e->create_object("VNSceneManager").add_component<VNSceneManager>();
    m.load_user_preferences = load;
    e.run(1);
    EXPECT_FLOAT_EQ(VNSceneManager::text_scroll_speed, 0.02f);
    EXPECT_EQ(VNSceneManager::text_size, load ? 31 : 18);
    // The stored size must survive in both cases: a manager told not to load may not overwrite it
    // with its default.
    EXPECT_EQ(e->settings().get_int("TextSize"), 31);
    EXPECT_EQ(e->settings().get_int("TextAutosize"), 1);
    reset_story_state();
  }
}

}  // namespace
}  // namespace cadence::story
