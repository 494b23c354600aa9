// Scene data: every kind of field a scene file may set, event bindings, and the one message each bad file gets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;
namespace fs = std::filesystem;

namespace {

// Serves as the target of typed component references: FieldHost and Gate both hold a Ref to it,
// and TallShield inherits its single field and its registration.
class Shield : public Component {
 public:
  static void reflect(Reflect<Shield>& r) { r.name("Shield").field("strength", &Shield::strength); }
  int strength = 0;
};

// Adds nothing to what scene files may set, so it has no registration block of its own.
class TallShield : public Shield {};

// The values have a gap, so Angry is 5 although it is the second name. A reader that mixed up
// value and position would not produce it.
enum class Mood { Calm = 0, Angry = 5 };

// Holds one member for each kind of field the first test reads. A member needs both its
// declaration and its line in reflect, because the string given there is the key the reader knows
// it by.
class FieldHost : public Component {
 public:
  static void reflect(Reflect<FieldHost>& r) {
    r.name("FieldHost")
        .field("count", &FieldHost::count)
        .field("speed", &FieldHost::speed)
        .field("precise", &FieldHost::precise)
        .field("flag", &FieldHost::flag)
        .field("title", &FieldHost::title)
        .field("v2", &FieldHost::v2)
        .field("v3", &FieldHost::v3)
        .field("v4", &FieldHost::v4)
        .field("rgb", &FieldHost::rgb)
        .field("rgba", &FieldHost::rgba)
        .field("hex", &FieldHost::hex)
        .field("hex_alpha", &FieldHost::hex_alpha)
        .field("turn", &FieldHost::turn)
        .field("beats", &FieldHost::beats)
        .field("words", &FieldHost::words)
        .field("points", &FieldHost::points)
        .field("mood", &FieldHost::mood)
        .field("target", &FieldHost::target)
        .field("nobody", &FieldHost::nobody)
        .field("shield", &FieldHost::shield)
        .field("targets", &FieldHost::targets)
        .field("text", &FieldHost::text)
        .field("sprite", &FieldHost::sprite)
        .field("prefab", &FieldHost::prefab);
  }
  // The plain members start at values the test does not expect (0 against -3, false against true),
  // so a field that was silently skipped makes the test fail.
  int count = 0;
  float speed = 0;
  double precise = 0;
  bool flag = false;
  std::string title;
  Vec2 v2;
  Vec3 v3;
  Vec4 v4;
  // Four ways to write a colour. The test expects alpha 1 for rgb and hex, and an alpha of their
  // own for rgba (0.25) and hex_alpha (64 / 255).
  Color rgb, rgba, hex, hex_alpha;
  Quat turn;
  std::vector<int> beats;
  std::vector<std::string> words;
  std::vector<Vec3> points;
  Mood mood = Mood::Calm;
  // The test expects target to be set and nobody to be null, so an empty reference has to load
  // without an error.
  Ref<GameObject> target, nobody;
  Ref<Shield> shield;
  std::vector<Ref<GameObject>> targets;
  Resource<TextAsset> text;
  Resource<Sprite> sprite;
  Resource<Template> prefab;
};

// Shared by all tests in this file and never reset on its own, so a test clears it just before the
// invoke it wants to look at. The unnamed namespace keeps it apart from the g_calls of the routine
// tests.
std::vector<std::string> g_calls;

class Clicker : public Component {
 public:
  static void reflect(Reflect<Clicker>& r) { r.name("Clicker").field("on_click", &Clicker::on_click); }
  Event on_click;
};

// Has one operation for each shape of argument: text, number, object and none. Each call appends
// its own line to g_calls, so comparing the whole vector checks the operation, its argument and
// the order at once.
class Receiver : public Component {
 public:
  static void reflect(Reflect<Receiver>& r) {
    r.name("Receiver")
        .operation("Say", &Receiver::Say)
        .operation("Add", &Receiver::Add)
        .operation("Take", &Receiver::Take)
        .operation("Clear", &Receiver::Clear);
  }
  void Say(std::string s) { g_calls.push_back("Say " + s); }
  void Add(int n) { g_calls.push_back("Add " + std::to_string(n)); }
  // A null object is a legal argument here: it is recorded as "Take null", which the binding test
  // expects once the Wall is destroyed. The inner parentheses are needed because + binds tighter
  // than the conditional.
  void Take(GameObject* o) { g_calls.push_back("Take " + (o ? o->name : "null")); }
  void Clear() { g_calls.push_back("Clear"); }
};

// Counts the awake calls of every Gate in the process, so the bad-file test sets it to zero after
// its good scene has woken.
int g_gate_awakes = 0;

// The component the bad files go wrong on. Its fields cover the kinds of value those cases break:
// a number, a colour, an object, a component, a resource and an event.
class Gate : public Component {
 public:
  static void reflect(Reflect<Gate>& r) {
    // The order of the field calls matters: the unknown_field case expects the message to list
    // them as hp, tint, target, shield, text, on_open. Adding or moving a field means changing
    // that text too.
    r.name("Gate")
        .field("hp", &Gate::hp)
        .field("tint", &Gate::tint)
        .field("target", &Gate::target)
        .field("shield", &Gate::shield)
        .field("text", &Gate::text)
        .field("on_open", &Gate::on_open)
        .operation("Open", &Gate::Open);
  }
  int hp = 0;
  Color tint;
  Ref<GameObject> target;
  Ref<Shield> shield;
  Resource<TextAsset> text;
  Event on_open;
  // Only the signature counts. The binding_argument case passes the number 3 and expects to be
  // told that the operation takes a string.
  void Open(std::string) {}
  void awake() override { ++g_gate_awakes; }
};

struct Registered {
  Registered() {
    auto& r = TypeRegistry::global();
    r.ensure<Shield>();
    r.ensure<TallShield>();
    r.ensure<FieldHost>();
    r.ensure<Clicker>();
    r.ensure<Receiver>();
    r.ensure<Gate>();
  }
};
// Constructed during static initialisation, before main runs the tests, so the types are known by
// name when the first scene is opened.
const Registered registered;

// Creates the folders first, since a stream does not. Binary mode keeps line ends as written, and
// the temporary stream closes the file before the function returns, so a scene can be opened
// straight away.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

// Opens one scene file that sets every member of FieldHost and compares each with its expected
// value. ASSERT guards the pointers and sizes that later lines rely on; EXPECT lets the remaining
// fields still be checked.
TEST(SceneData, EveryFieldKindIsReadIntoTheComponent) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  std::string error;
  ASSERT_NE(e->scenes().open(fs::path(CADENCE_TEST_DATA_DIR) / "scenes/fields.json", LoadMode::Single, &error),
            nullptr)
      << error;
  GameObject* holder = e->find("Holder");
  ASSERT_NE(holder, nullptr);
  auto* f = holder->get_component<FieldHost>();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->enabled());
  EXPECT_EQ(f->count, -3);
  EXPECT_EQ(f->speed, 1.5f);
  // 0.1 has no exact binary form, so a detour through float would give about 0.1000000015 and fail
  // this exact comparison.
  EXPECT_EQ(f->precise, 0.1);  // doubles keep every digit
  EXPECT_TRUE(f->flag);
  EXPECT_EQ(f->title, "Stage 1");
  EXPECT_EQ(f->v2, (Vec2{1, 2}));
  EXPECT_EQ(f->v3, (Vec3{1, 2, 3}));
  EXPECT_EQ(f->v4, (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(f->rgb, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(f->rgba, (Color{1, 0.5f, 0, 0.25f}));
  // A hex pair is a byte divided by 255: 80 is 128, which gives about 0.502 and not the 0.5 of the
  // array form above.
  EXPECT_EQ(f->hex, (Color{1, 128 / 255.f, 0, 1}));
  EXPECT_EQ(f->hex_alpha, (Color{1, 128 / 255.f, 0, 64 / 255.f}));
  Vec3 forward = f->turn * Vec3{0, 0, 1};  // a quarter turn about the vertical: forward becomes right
  // Compared with a tolerance because the rotation is computed in floating point and may miss 1
  // and 0 by a rounding error.
  EXPECT_NEAR(forward.x, 1, 1e-6);
  EXPECT_NEAR(forward.z, 0, 1e-6);
  EXPECT_EQ(f->beats, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f->words, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(f->points, (std::vector<Vec3>{{0, 0, 1}, {0, 0, 2}}));
  EXPECT_EQ(f->mood, Mood::Angry);
  EXPECT_TRUE(f->target == holder->find_child("Child"));
  EXPECT_TRUE(f->nobody == nullptr);
  GameObject* wall = e->find("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(f->shield == wall->get_component<Shield>());  // named before the wall is written in the file
  ASSERT_EQ(f->targets.size(), 3u);
  EXPECT_TRUE(f->targets[0] == wall);
  EXPECT_TRUE(f->targets[1] == holder->find_child("Child"));
  EXPECT_TRUE(f->targets[2] == holder);
  ASSERT_TRUE(f->text);
  EXPECT_EQ(f->text->text, "Hello, stage!\n");
  EXPECT_EQ(f->text.name(), "hello");
  ASSERT_TRUE(f->sprite);
  EXPECT_EQ(f->sprite->size, (Vec2{64, 32}));
  EXPECT_EQ(f->sprite->pivot, (Vec2{0.5f, 0}));
  EXPECT_EQ(f->sprite->color, (Color{1, 0, 0, 128 / 255.f}));
  ASSERT_TRUE(f->prefab);
  // The template is kept as JSON and not as a built object. A missing name would give the empty
  // default here and fail the comparison.
  EXPECT_EQ(f->prefab->object->value("name", ""), "Enemy");
  EXPECT_EQ(wall->get_component<Shield>()->strength, 7);
  // A type without a block of its own is read with its base's fields.
  auto* tall = e->find("Tower")->get_component<TallShield>();
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->strength, 3);
}

TEST(SceneData, BindingsFromTheFileRunInOrderBeforeRunTimeListeners) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  ASSERT_NE(e->scenes().open(fs::path(CADENCE_TEST_DATA_DIR) / "scenes/fields.json"), nullptr);
  auto* clicker = e->find("Button")->get_component<Clicker>();
  ASSERT_NE(clicker, nullptr);
  clicker->on_click.add_listener([] { g_calls.push_back("listener"); });
  // Drops whatever earlier tests or the loading itself may have recorded, so only the calls of the
  // next invoke are compared.
  g_calls.clear();
  clicker->on_click.invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Say hi", "Add 2", "Take Wall", "Clear", "listener"}));

  // Removing the listeners keeps the bindings; a binding whose object is gone is skipped.
  clicker->on_click.remove_all_listeners();
  // Destroyed at once, since no frame runs before the next invoke. The Wall is only the argument
  // of Take, so that call still happens, with null.
  e->destroy_immediate(*e->find("Wall"));
  g_calls.clear();
  clicker->on_click.invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Say hi", "Add 2", "Take null", "Clear"}));
  // This object is the target of all four bindings, so with it gone the event has nothing left to
  // call.
  e->destroy_immediate(*e->find("Receiver"));
  g_calls.clear();
  clicker->on_click.invoke();
  EXPECT_TRUE(g_calls.empty());
}

namespace {
// A content folder of the test's own, so each bad file can be written next to the case that describes it.
class BadSceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // folder. Leftovers under the same name are removed before anything is written.
    content_ = fs::path(::testing::TempDir()) / ("cadence-bad-scenes-" + std::to_string(::getpid()));
    fs::remove_all(content_);
    write(content_ / "settings.json", "{}");
    write(content_ / "resources/Texts/hello.txt", "hello");
    // The boolean hp is wrong on purpose. It comes to light only when a scene uses the template,
    // as the in_template case does.
    write(content_ / "resources/Broken.json",
          R"({"object": {"name": "Broken", "components": [{"type": "Gate", "hp": true}]}})");
    write(content_ / "good.json", R"({"objects": [{"name": "Gatehouse", "components": [{"type": "Gate", "hp": 9}]}]})");
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(content_, ec);
  }
  fs::path content_;
};

// The castle around every bad gate: the object path in the messages is Castle/Gate.
std::string castle(const std::string& gate_components, const std::string& more_children = "") {
  // The extra children are pasted directly in front of the Gate, so a non-empty more_children must
  // end with a comma, as the ambiguous case does with its two Towers.
  return R"({"objects": [{"name": "Castle", "children": [)" + more_children +
         R"({"name": "Gate", "components": [)" + gate_components + "]}]}]}";
}
}  // namespace

// Opens a good scene once, then tries each bad file on the same engine. A failed open must return
// null, give the same text to the caller and the log, and leave the good scene untouched, so the
// cases do not affect each other.
TEST_F(BadSceneFiles, EachIsRejectedWithOneMessageNamingFileObjectAndFieldAndTheSceneStays) {
  struct Case {
    // Also becomes the file name, which is why each message starts with bad/, this name and .json.
    const char* name;
    std::string text;
    std::string message;
    bool prefix = false;  // the JSON reader words the rest
  };
  // Some messages quote this folder in full, and its path changes with each process, so they are
  // put together at run time.
  const std::string resources = (content_ / "resources").string();
  const Case cases[] = {
      {"malformed", "{\"objects\": [\n  {\"name\": \"Castle\",\n  ]}",
       "bad/malformed.json: malformed JSON: parse error at line 3, column 3: ", true},
      {"unknown_type", castle(R"({"type": "Portcullis"})"),
       "bad/unknown_type.json: Castle/Gate: unknown component type 'Portcullis'"},
      {"unknown_field", castle(R"({"type": "Gate", "hq": 3})"),
       "bad/unknown_field.json: Castle/Gate: Gate.hq: unknown field (fields: hp, tint, target, shield, text, on_open)"},
      {"wrong_kind", castle(R"({"type": "Gate", "hp": "three"})"),
       "bad/wrong_kind.json: Castle/Gate: Gate.hp: expected an integer, got a string"},
      {"bad_colour", castle(R"({"type": "Gate", "tint": "#12345G"})"),
       "bad/bad_colour.json: Castle/Gate: Gate.tint: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#12345G\""},
      {"short_position", R"({"objects": [{"name": "Castle", "children": [{"name": "Gate", "position": [1, 2]}]}]})",
       "bad/short_position.json: Castle/Gate: position: expected an array of 3 numbers, got [1,2]"},
      {"unknown_key", R"({"objects": [{"name": "Castle", "children": [{"name": "Gate", "colour": "red"}]}]})",
       "bad/unknown_key.json: Castle/Gate: unknown key 'colour'"},
      {"name_not_text", R"({"objects": [{"name": "Castle", "children": [{"name": 7}]}]})",
       "bad/name_not_text.json: Castle: \"name\" must be a string"},
      {"dangling", castle(R"({"type": "Gate", "target": "Castle/Moat"})"),
       "bad/dangling.json: Castle/Gate: Gate.target: no object at path 'Castle/Moat' in this file"},
      {"ambiguous", castle(R"({"type": "Gate", "target": "Castle/Tower"})", R"({"name": "Tower"}, {"name": "Tower"}, )"),
       "bad/ambiguous.json: Castle/Gate: Gate.target: path 'Castle/Tower' names 2 objects"},
      {"wrong_component", castle(R"({"type": "Gate", "shield": "Castle"})"),
       "bad/wrong_component.json: Castle/Gate: Gate.shield: 'Castle' has no Shield component"},
      {"missing_resource", castle(R"({"type": "Gate", "text": "Texts/none"})"),
       "bad/missing_resource.json: Castle/Gate: Gate.text: no resource 'Texts/none' (looked for .txt, .json, .csv, "
       ".bytes in " + resources + ")"},
      {"binding_operation", castle(R"({"type": "Gate", "on_open": [{"target": "Castle/Gate", "component": "Gate",
                                       "operation": "Slam"}]})"),
       "bad/binding_operation.json: Castle/Gate: Gate.on_open: [0]: Gate has no operation 'Slam'"},
      {"binding_argument", castle(R"({"type": "Gate", "on_open": [{"target": "Castle/Gate", "component": "Gate",
                                      "operation": "Open", "arg": 3}]})"),
       "bad/binding_argument.json: Castle/Gate: Gate.on_open: [0]: operation takes a string, \"arg\" is an integer"},
      {"binding_target", castle(R"({"type": "Gate", "on_open": [{"target": "Castle/Bridge", "component": "Gate",
                                    "operation": "Open", "arg": "up"}]})"),
       "bad/binding_target.json: Castle/Gate: Gate.on_open: no object at path 'Castle/Bridge' in this file"},
      {"missing_template", R"({"objects": [{"name": "Castle", "children": [{"template": "Guards/Archer"}]}]})",
       "bad/missing_template.json: Castle/Archer: no resource 'Guards/Archer' (looked for .json in " + resources + ")"},
      {"in_template", R"({"objects": [{"name": "Castle", "children": [{"name": "Guard", "template": "Broken"}]}]})",
       "bad/in_template.json: Castle/Guard: in template 'Broken': " + (content_ / "resources/Broken.json").string() +
           ": Broken: Gate.hp: expected an integer, got a boolean"},
  };

  TestEngine e(content_);
  ASSERT_NE(e->scenes().open(content_ / "good.json"), nullptr);
  // Held across all cases, so the later comparisons prove that it is still the same object and not
  // a freshly loaded one of the same name.
  Ref<GameObject> gatehouse = e->find("Gatehouse");
  ASSERT_TRUE(gatehouse);
  e.run(1);
  // Zeroed only after the good scene has run a frame, so its own Gate is not counted.
  g_gate_awakes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = content_ / "bad" / (std::string(c.name) + ".json");
    write(file, c.text);
    // Without this the entries of earlier cases would pile up and the check for exactly one entry
    // would fail from the second case on.
    e.log().clear();
    std::string error;
    // Single mode replaces the open scene on success, so this also checks that the old scene is
    // not dropped before the new file has proved good.
    EXPECT_EQ(e->scenes().open(file, LoadMode::Single, &error), nullptr);
    if (c.prefix)
      EXPECT_TRUE(error.starts_with(c.message)) << error;
    else
      EXPECT_EQ(error, c.message);
    ASSERT_EQ(e.log().entries().size(), 1u);
    EXPECT_EQ(e.log().entries()[0].level, LogLevel::Error);
    EXPECT_EQ(e.log().entries()[0].text, error);
    // The scene that was there is as it was, and nothing of the bad file ever woke.
    ASSERT_EQ(e->scenes().scene_count(), 1u);
    EXPECT_EQ(e->scenes().active_scene()->name(), "good");
    EXPECT_TRUE(e->find("Gatehouse") == gatehouse);
    EXPECT_EQ(e->find("Castle"), nullptr);
  }
  // Checked once for all cases, including those such as dangling where the Gate itself is well
  // formed and only a reference fails.
  EXPECT_EQ(g_gate_awakes, 0);
  EXPECT_EQ(gatehouse->get_component<Gate>()->hp, 9);
  // Runs one more frame to show that the surviving scene can still be updated after all the failed
  // loads.
  e.run(1);
}

// Takes the same failure through the scene list: by index with load, then by name with load_async.
// Each request is followed by one frame before its result is looked at.
TEST_F(BadSceneFiles, ABadSceneInTheBuildListFailsItsLoadAndKeepsTheGameGoing) {
  // The order gives the indices used below: 0 is the good scene, 1 the bad one.
  write(content_ / "build.json", R"({"scenes": ["good.json", "bad/wrong_kind.json"]})");
  write(content_ / "bad/wrong_kind.json", castle(R"({"type": "Gate", "hp": "three"})"));
  const std::string message = "bad/wrong_kind.json: Castle/Gate: Gate.hp: expected an integer, got a string";
  TestEngine e(content_);
  e->scenes().load(0);
  e.run(1);
  Ref<GameObject> gatehouse = e->find("Gatehouse");
  ASSERT_TRUE(gatehouse);

  e->scenes().load(1);
  e.run(1);
  // Counted before the asynchronous load, which fails with the same message.
  EXPECT_EQ(e.log().count(message), 1);
  EXPECT_TRUE(e->find("Gatehouse") == gatehouse);

  // The scene is found by its bare file name, without the folder or the extension.
  auto op = e->scenes().load_async("wrong_kind");
  e.run(1);
  // A failed load still counts as done, so code that waits for it can go on; the failure shows in
  // the error text and the null scene.
  EXPECT_TRUE(op->is_done());
  EXPECT_EQ(op->error(), message);
  EXPECT_EQ(op->scene(), nullptr);
  EXPECT_TRUE(e->find("Gatehouse") == gatehouse);
  EXPECT_EQ(e->scenes().scene_count(), 1u);
}
