// Component types registered per module: plain and qualified scene-data names, ambiguous plain names, the
// registration errors (one qualified name for two types, one type in two modules), and the list of every name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;
namespace fs = std::filesystem;

namespace {

namespace stage_side {
// Shares its plain name with story_side::Pause. Registered under two modules, the pair makes
// "Pause" alone fit two types, so only "stage.Pause" or "story.Pause" picks one.
class Pause : public Component {
 public:
  static void reflect(Reflect<Pause>& r) { r.field("frames", &Pause::frames); }
  int frames = 0;
};
class Judge : public Component {};
}  // namespace stage_side

namespace story_side {
class Pause : public Component {
 public:
  static void reflect(Reflect<Pause>& r) { r.field("line", &Pause::line); }
  std::string line;
};
// Called "Pause" in scene data, like the stage's, by the name its block gives it.
class StoryHold : public Component {
 public:
  // The name given here replaces the class name, so under module "story" this type asks for
  // "story.Pause", which story_side::Pause also claims.
  static void reflect(Reflect<StoryHold>& r) { r.name("Pause"); }
};
}  // namespace story_side

// Registered through ensure() and given no module, which leaves its qualified name without a
// prefix: plain "LazyOnly".
class LazyOnly : public Component {};

}  // namespace

TEST(TypeRegistry, ScenesNameATypePlainlyWhenItIsTheOnlyOneOfThatNameAndAlwaysByModule) {
  TypeRegistry r;
  auto stage = r.module("stage");
  const TypeInfo& stage_pause = stage.add<stage_side::Pause>();
  const TypeInfo& judge = stage.add<stage_side::Judge>();
  const TypeInfo& story_pause = r.module("story").add<story_side::Pause>();
  const TypeInfo& lazy = r.ensure<LazyOnly>();
  EXPECT_EQ(stage_pause.qualified_name(), "stage.Pause");
  EXPECT_EQ(lazy.qualified_name(), "LazyOnly");

  struct Case {
    const char* name;
    const TypeInfo* found;
    std::string error;
  };
  // A plain name resolves while one type holds it. "story.Judge" must fail even though a Judge
  // exists: a qualified name is not retried as a plain one, and Judge belongs to stage.
  const Case cases[] = {
      {"Judge", &judge, ""},
      {"stage.Judge", &judge, ""},
      {"stage.Pause", &stage_pause, ""},
      {"story.Pause", &story_pause, ""},
      {"LazyOnly", &lazy, ""},
      {"Pause", nullptr, "component type 'Pause' is ambiguous: name one of stage.Pause, story.Pause"},
      {"story.Judge", nullptr, "unknown component type 'story.Judge'"},
      {"Castle", nullptr, "unknown component type 'Castle'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh and empty for each case, so the found cases also prove that a successful lookup writes
    // no error.
    std::string error;
    EXPECT_EQ(r.find(c.name, &error), c.found);
    EXPECT_EQ(error, c.error);
  }
  // Sorted, not in order of registration: LazyOnly was registered last and comes first, since
  // capitals sort before small letters. Both Pause types are listed because the list holds
  // qualified names.
  EXPECT_EQ(r.names(), (std::vector<std::string>{"LazyOnly", "stage.Judge", "stage.Pause", "story.Pause"}));
}

TEST(TypeRegistry, AddingToAModuleIsIdempotentAndGivesAnEnsuredTypeItsModule) {
  TypeRegistry r;
  // Kept by reference on purpose: the later add() calls must return this same object, and the
  // module must appear on it in place. Code that already holds a TypeInfo from ensure() therefore
  // sees the module too.
  const TypeInfo& ensured = r.ensure<stage_side::Judge>();
  // Without a module the type is known only as "Judge". The error argument may be left out when
  // only the result matters.
  EXPECT_EQ(r.find("stage.Judge"), nullptr);
  auto stage = r.module("stage");
  EXPECT_EQ(&stage.add<stage_side::Judge>(), &ensured);
  // Asking for the module a second time gives a handle to the same one, so repeating the
  // registration through it changes nothing.
  EXPECT_EQ(&r.module("stage").add<stage_side::Judge>(), &ensured);
  EXPECT_EQ(ensured.module, "stage");
  EXPECT_EQ(r.find("stage.Judge"), &ensured);
  EXPECT_EQ(r.find("Judge"), &ensured);
  // The old unprefixed name is replaced, not kept beside the new one: a single entry remains.
  EXPECT_EQ(r.names(), (std::vector<std::string>{"stage.Judge"}));
}

TEST(TypeRegistry, OneQualifiedNameForTwoTypesOrOneTypeInTwoModulesIsARegistrationError) {
  // Runs a registration and returns the text of its std::logic_error. When nothing is thrown it
  // returns "(no error)", which matches none of the expected texts, so a missing error fails the
  // test.
  auto message = [](auto&& register_them) -> std::string {
    try {
      register_them();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "(no error)";
  };
  {
    TypeRegistry r;
    std::string m = message([&] {
      r.module("story").add<story_side::Pause>();
      r.module("story").add<story_side::StoryHold>();
    });
    // Only fragments are compared: the disputed qualified name and the C++ names of both types,
    // which a maintainer needs to find the two classes since their scene names are equal.
    EXPECT_NE(m.find("story.Pause"), std::string::npos) << m;
    EXPECT_NE(m.find("story_side::Pause"), std::string::npos) << m;
    EXPECT_NE(m.find("story_side::StoryHold"), std::string::npos) << m;
    // The first keeps the name.
    EXPECT_EQ(r.find("story.Pause"), r.find(typeid(story_side::Pause)));
  }
  {
    TypeRegistry r;
    std::string m = message([&] {
      r.module("stage").add<stage_side::Judge>();
      // The second module is refused and the first registration stands: Judge is still found as
      // "stage.Judge", and no "story.Judge" entry is left behind.
      r.module("story").add<stage_side::Judge>();
    });
    EXPECT_EQ(m, "component type Judge is registered by two modules, stage and story");
    EXPECT_EQ(r.find("stage.Judge"), r.find(typeid(stage_side::Judge)));
    EXPECT_EQ(r.find("story.Judge"), nullptr);
  }
  // module() itself rejects these, before any type is added. A dot separates module from type in a
  // qualified name, so a module called "story.ui" would blur where the one ends and the other
  // begins.
  for (const char* bad : {"", "story.ui", "two words"}) {
    TypeRegistry r;
    EXPECT_THROW(r.module(bad), std::logic_error) << bad;
  }
}

namespace {
namespace harbour {
// The two Lanterns reflect different fields, "lit" here and "wick" in castle's, so the values read
// back from the scene show that each object got the right class.
class Lantern : public Component {
 public:
  static void reflect(Reflect<Lantern>& r) { r.field("lit", &Lantern::lit); }
  bool lit = false;
};
}  // namespace harbour
namespace castle {
class Lantern : public Component {
 public:
  static void reflect(Reflect<Lantern>& r) { r.field("wick", &Lantern::wick); }
  int wick = 0;
};
}  // namespace castle
}  // namespace

TEST(TypeRegistry, SceneFilesNameATypeByModuleAndAPlainNameOfTwoModulesFailsListingBoth) {
  // These go into the global registry because the scene loader is not handed one by the test.
  // Nothing here takes them out again, so later tests in the same process still find both
  // Lanterns.
  TypeRegistry::global().module("harbour").add<harbour::Lantern>();
  TypeRegistry::global().module("castle").add<castle::Lantern>();
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path content = fs::path(::testing::TempDir()) / ("cadence-modules-" + std::to_string(::getpid()));
  fs::create_directories(content);
  // Each file is written through a temporary stream, which is flushed and closed at the end of its
  // statement, so the content is on disk before the engine starts.
  std::ofstream(content / "settings.json") << "{}";
  std::ofstream(content / "qualified.json")
      << R"({"objects": [{"name": "Quay", "components": [{"type": "harbour.Lantern", "lit": true}]},
                         {"name": "Keep", "components": [{"type": "castle.Lantern", "wick": 3}]}]})";
  std::ofstream(content / "plain.json")
      << R"({"objects": [{"name": "Quay", "components": [{"type": "Lantern", "lit": true}]}]})";
  {
    // Lives in an inner block so that the engine is gone before its content directory is deleted.
    TestEngine e(content);
    std::string error;
    ASSERT_NE(e->scenes().open(content / "qualified.json", LoadMode::Single, &error), nullptr) << error;
    auto* quay = e->find("Quay")->get_component<harbour::Lantern>();
    auto* keep = e->find("Keep")->get_component<castle::Lantern>();
    ASSERT_TRUE(quay && keep);
    EXPECT_TRUE(quay->lit);
    EXPECT_EQ(keep->wick, 3);

    // "lit" exists only on harbour's Lantern, yet the fields do not settle which type is meant.
    // The error leads with the file and the object, and lists the candidates sorted: castle before
    // harbour, although harbour was registered first.
    EXPECT_EQ(e->scenes().open(content / "plain.json", LoadMode::Single, &error), nullptr);
    EXPECT_EQ(error, "plain.json: Quay: component type 'Lantern' is ambiguous: name one of castle.Lantern, "
                     "harbour.Lantern");
  }
  fs::remove_all(content);
}

namespace {
namespace bases {
// Reflects a field, so a derived class whose own block leaves it out loses something. That is what
// verify() looks for.
class Base : public Component {
 public:
  static void reflect(Reflect<Base>& r) { r.field("hp", &Base::hp); }
  int hp = 0;
};
// Its block forgets base<Base>(): scene files could not set "hp" on it.
class Forgot : public Base {
 public:
  static void reflect(Reflect<Forgot>& r) { r.field("armour", &Forgot::armour); }
  int armour = 0;
};
// base<Base>() takes over "hp" before adding "armour", so verify() accepts it.
class Remembered : public Base {
 public:
  static void reflect(Reflect<Remembered>& r) { r.base<Base>().field("armour", &Remembered::armour); }
  int armour = 0;
};
// Takes Base over through Remembered.
class Grand : public Remembered {
 public:
  static void reflect(Reflect<Grand>& r) { r.base<Remembered>(); }
};
// Misses Base only through Forgot, so only Forgot is named.
class Heir : public Forgot {
 public:
  static void reflect(Reflect<Heir>& r) { r.base<Forgot>(); }
};
// No block of its own: it takes its base's.
class Plain : public Base {};
// A base with nothing to take over need not be named.
class Silent : public Component {};
// Names no base and still passes, because Silent reflects nothing that could be lost.
class Quiet : public Silent {
 public:
  static void reflect(Reflect<Quiet>& r) { r.field("n", &Quiet::n); }
  int n = 0;
};
// Registered before its base.
class Late : public Component {
 public:
  // Late has an operation and no fields, and verify() still reports Early for leaving it out:
  // operations count as something to take over as well.
  static void reflect(Reflect<Late>& r) { r.operation("Ring", &Late::Ring); }
  void Ring() {}
};
class Early : public Late {
 public:
  static void reflect(Reflect<Early>& r) { r.name("Early"); }
};
}  // namespace bases
}  // namespace

TEST(TypeRegistry, VerifyNamesEveryTypeWhoseBlockForgetsARegisteredBase) {
  using namespace bases;
  // A registry of its own, so the deliberately wrong types never reach the global one.
  TypeRegistry r;
  auto m = r.module("keep");
  m.add<Base>();
  m.add<Remembered>();
  m.add<Grand>();
  m.add<Plain>();
  m.add<Silent>();
  m.add<Quiet>();
  EXPECT_NO_THROW(r.verify());

  // Checked again with what registers afterwards, in whichever order the two of a pair came.
  m.add<Early>();
  // Early came first, when its base was still unknown to the registry. The pair can only be judged
  // once both are in, which is why the check is a separate verify() call and not part of add().
  m.add<Late>();
  m.add<Forgot>();
  m.add<Heir>();
  // One exception reports every offender, joined by semicolons, each with the call to add. Heir is
  // absent: its own block does name its direct base.
  const std::string expected =
      "component types without their base's fields: keep.Early derives from keep.Late but its registration does not "
      "take it over (add .base<Late>()); keep.Forgot derives from keep.Base but its registration does not take it "
      "over (add .base<Base>())";
  for (int attempt = 0; attempt < 2; ++attempt) {  // still wrong the second time: nothing was fixed
    SCOPED_TRACE(attempt);
    try {
      r.verify();
      // Reached only if verify() returns normally; without it, a check that stopped throwing would
      // pass unnoticed.
      ADD_FAILURE() << "verify() passed";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}
