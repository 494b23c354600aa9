/*
 * Tests how a reskin replaces the sprite an animator would show, from the keyframe search up to
 * the loaded assets. The fixture writes a small content folder, builds an engine on it and freezes
 * an animator, so a test can put a state at an exact time and read the sprite after one frame.
 * Reskin and ReskinDynamic take the state and time from the animator, pick a keyframe and write
 * its sprite to the renderer beside them. Where they have nothing to show, the renderer's sprite
 * must stay, which the tests detect by planting a sprite that the reskin in use does not name.
 */
#include "shop/reskin.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

// The search is a plain function that takes the keyframe times through a callback, so it can be
// tested without an engine or an asset.
TEST(ReskinSearch, FindsTheKeyframeWhoseSpanHoldsTheTimeSearchingOnFromTheCarriedIndex) {
  const float times[] = {0, 0.25f, 0.5f, 0.75f};
  auto at = [&](int k) { return times[k]; };
  struct Case {
    float time;
    int start, expected;
  };
  // A span runs from its keyframe's time, included, up to the next one's; the last runs to the end
  // of the pass. So 0.25 gives 1, and 0.99 gives 3. Time 0 from index 3 gives 0, because the
  // search wraps round to the keyframes before its start.
  for (Case c : {Case{0.6f, 0, 2}, Case{0.8f, 0, 3}, Case{0.99f, 2, 3}, Case{0.f, 3, 0}, Case{0.25f, 1, 1},
                 Case{0.3f, 9, 1},      // carried from a longer state: searched from 9 mod 4
                 Case{0.3f, -3, 1}}) {  // and never from a negative place
    EXPECT_EQ(find_keyframe(4, c.start, c.time, at), c.expected) << c.time << " from " << c.start;
  }
  // Keyframes starting late: before the first one the last one still shows (it reaches into the next pass).
  const float late[] = {0.2f, 0.6f};
  EXPECT_EQ(find_keyframe(2, 0, 0.1f, [&](int k) { return late[k]; }), 0) << "no span holds 0.1: the start stays";
  EXPECT_EQ(find_keyframe(2, 0, 0.7f, [&](int k) { return late[k]; }), 1);
}

// A content folder of its own: a controller with a looping, a one-shot and an empty state, four sprites and the
// reskin assets.
class ReskinFixture : public ::testing::Test {
 protected:
  static std::filesystem::path make_content() {
    // The process id keeps test processes running side by side from writing into the same folder.
    auto dir = std::filesystem::path(::testing::TempDir()) / ("reskin-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "resources" / "Animators");
    std::filesystem::create_directories(dir / "resources" / "Sprites");
    std::filesystem::create_directories(dir / "resources" / "Reskins");
    // The temporary stream closes at the end of the statement, so the file is complete before an
    // engine reads it. Opening it truncates, so a later test in the same process rewrites the same
    // content.
    auto write = [&](const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; };
    // The state "unlisted" exists here but has no entry in the reskin assets, while "empty" has an
    // entry without keyframes; the two cases are tested apart.
    write("resources/Animators/Test.controller.json",
          R"({"default": "loop4", "states": [{"name": "loop4", "length": 1, "loop": true},
              {"name": "once", "length": 1}, {"name": "empty", "length": 1, "loop": true},
              {"name": "unlisted", "length": 1, "loop": true}]})");
    // The k sprites are what the plain reskin shows. No asset names alt3, so a renderer still
    // holding it was not touched.
    for (int i = 0; i < 4; ++i) {
      write("resources/Sprites/k" + std::to_string(i) + ".sprite.json", R"({"size": [10, 10]})");
      write("resources/Sprites/alt" + std::to_string(i) + ".sprite.json", R"({"size": [10, 10]})");
    }
    write("resources/Reskins/Test.reskin.json", R"({"animatorController": "Animators/Test", "states": [
        {"name": "loop4", "isLooping": true, "keyframes": [
          {"sprite": "Sprites/k0", "normalizedTime": 0}, {"sprite": "Sprites/k1", "normalizedTime": 0.25},
          {"sprite": "Sprites/k2", "normalizedTime": 0.5}, {"sprite": "Sprites/k3", "normalizedTime": 0.75}]},
        {"name": "once", "keyframes": [{"sprite": "Sprites/k0", "normalizedTime": 0},
                                       {"sprite": "Sprites/k1", "normalizedTime": 0.5}]},
        {"name": "empty", "isLooping": true, "keyframes": []}]})");
    write("resources/Reskins/Test.reskin-dynamic.json", R"({"animatorController": "Animators/Test",
        "alternateCount": 2, "dynamicSpriteSource": "SeparateTextures", "states": [
        {"name": "loop4", "isLooping": true, "keyframes": [
          {"sprites": ["Sprites/k0", "Sprites/alt0"], "normalizedTime": 0},
          {"sprites": ["Sprites/k1", "Sprites/alt1"], "normalizedTime": 0.5}]}]})");
    // Refused on load: the second keyframe lists one sprite where alternateCount asks for two.
    write("resources/Reskins/Short.reskin-dynamic.json", R"({"alternateCount": 2, "states": [
        {"name": "loop4", "isLooping": true, "keyframes": [
          {"sprites": ["Sprites/k0", "Sprites/alt0"], "normalizedTime": 0},
          {"sprites": ["Sprites/k1"], "normalizedTime": 0.5}]}]})");
    // The time is text where a number is needed; the asset below names a sprite that is not
    // written to this folder.
    write("resources/Reskins/BadTime.reskin.json", R"({"states": [{"name": "loop4", "keyframes": [
        {"sprite": "Sprites/k0", "normalizedTime": "soon"}]}]})");
    write("resources/Reskins/NoSprite.reskin.json", R"({"states": [{"name": "loop4", "keyframes": [
        {"sprite": "Sprites/missing", "normalizedTime": 0}]}]})");
    return dir;
  }

  // The folder has to exist before the engine is built on it. make_content is static because it
  // runs while the members are still being initialised.
  ReskinFixture() : e(make_content()) {
    GameObject& o = e->create_object("Hero");
    renderer = &o.add_component<SpriteRenderer>();
    animator = &o.add_component<Animator>();
    animator->set_controller(e->resources().load<AnimatorController>("Animators/Test"));
    // At speed 0 the frame run by shown_at does not move the time, so the keyframe expected for it
    // is exact.
    animator->speed = 0;  // the state stands where it is put
  }

  // Puts the animator at `time` of `state` and runs one frame; the name of the sprite shown after it.
  std::string shown_at(const char* state, float time) {
    // The time is counted in passes of the state: 2.6 means two full passes and 0.6 of the third.
    animator->play(state, 0, time);
    e.run(1);
    return renderer->sprite ? renderer->sprite.name() : "";
  }

  cadence::testing::TestEngine e;
  SpriteRenderer* renderer;
  Animator* animator;
};

TEST_F(ReskinFixture, ShowsTheKeyframeOfTheCurrentStateAndHoldsAFinishedOneShot) {
  auto& reskin = renderer->game_object().add_component<Reskin>();
  reskin.reskinAsset = e->resources().load<AnimatorReskin>("Reskins/Test");
  ASSERT_TRUE(reskin.reskinAsset);
  EXPECT_EQ(reskin.reskinAsset->animatorName, "Test");
  // In a looping state only the fraction counts: 2.6 becomes 0.6, which lies in k2's span from 0.5
  // to 0.75.
  EXPECT_EQ(shown_at("loop4", 2.6f), "k2");
  EXPECT_NEAR(reskin.normalizedTime, 0.6f, 1e-4);
  EXPECT_EQ(shown_at("loop4", 0.8f), "k3");
  EXPECT_EQ(shown_at("loop4", 0.1f), "k0");
  EXPECT_EQ(shown_at("once", 0.7f), "k1");
  // Wrapped like a loop, 1.3 would become 0.3 and show k0; a state that does not loop stays at its
  // end instead.
  EXPECT_EQ(shown_at("once", 1.3f), "k1") << "a finished one-shot holds its last keyframe";
  EXPECT_EQ(shown_at("once", 0.2f), "k0");

  // Carried into a state with fewer keyframes, and into one with none: no fault, the search starts in range.
  shown_at("loop4", 0.8f);
  // Guards the step below: index 3 is out of range for "once", which has two keyframes, so the
  // carried index must be brought into range before it is used.
  ASSERT_EQ(reskin.keyframeIndex, 3);
  EXPECT_EQ(shown_at("once", 0.6f), "k1");
  // Planted by hand, since an unchanged sprite can be recognised only if no keyframe could have
  // put it there.
  renderer->sprite = e->resources().load<Sprite>("Sprites/alt3");
  EXPECT_EQ(shown_at("empty", 0.5f), "alt3") << "a state without keyframes keeps the animation's sprite";
  EXPECT_EQ(shown_at("unlisted", 0.5f), "alt3");
}

TEST_F(ReskinFixture, InactiveWithoutAnAssetUntilOneIsSet) {
  auto& reskin = renderer->game_object().add_component<Reskin>();
  renderer->sprite = e->resources().load<Sprite>("Sprites/alt1");
  EXPECT_EQ(shown_at("loop4", 0.6f), "alt1");
  EXPECT_FALSE(reskin.isActive);
  // SetReskin changes isActive during the call, both with an asset and with an empty resource; the
  // sprite follows in the next frame.
  reskin.SetReskin(e->resources().load<AnimatorReskin>("Reskins/Test"));
  EXPECT_TRUE(reskin.isActive);
  EXPECT_EQ(shown_at("loop4", 0.6f), "k2");
  reskin.SetReskin({});
  EXPECT_FALSE(reskin.isActive);
}

// A character's palettes are sibling skins under the one animated model: the shown skin follows the model's
// animator, while the animator's own renderer is left alone.
TEST_F(ReskinFixture, ASkinWithoutAnAnimatorFollowsItsParentsAnimator) {
  GameObject& shown = e->create_object("Skin_A");
  GameObject& hidden = e->create_object("Skin_B");
  ASSERT_TRUE(shown.set_parent(&animator->game_object()));
  ASSERT_TRUE(hidden.set_parent(&animator->game_object()));
  hidden.set_active(false);
  // Both skins get the same setup, so the hidden one differs only in being inactive.
  for (GameObject* skin : {&shown, &hidden}) {
    skin->add_component<SpriteRenderer>().sprite = e->resources().load<Sprite>("Sprites/alt1");
    skin->add_component<Reskin>().reskinAsset = e->resources().load<AnimatorReskin>("Reskins/Test");
  }
  renderer->sprite = e->resources().load<Sprite>("Sprites/alt3");
  // shown_at reads the model's renderer, so the skins' own renderers are looked up separately.
  EXPECT_EQ(shown_at("loop4", 2.6f), "alt3") << "the model's own renderer has no reskin";
  EXPECT_EQ(shown.get_component<SpriteRenderer>()->sprite.name(), "k2");
  EXPECT_EQ(shown_at("loop4", 0.8f), "alt3");
  EXPECT_EQ(shown.get_component<SpriteRenderer>()->sprite.name(), "k3");
  // The inactive skin kept its first sprite through two frames; once active, it catches up with
  // the animator in a single frame.
  EXPECT_EQ(hidden.get_component<SpriteRenderer>()->sprite.name(), "alt1");
  hidden.set_active(true);
  shown_at("loop4", 0.3f);
  EXPECT_EQ(hidden.get_component<SpriteRenderer>()->sprite.name(), "k1");
}

TEST_F(ReskinFixture, DynamicShowsTheChosenAlternativeAndIgnoresIndicesOutOfRange) {
  auto& reskin = renderer->game_object().add_component<ReskinDynamic>();
  reskin.reskinAsset = e->resources().load<AnimatorReskinDynamic>("Reskins/Test");
  ASSERT_TRUE(reskin.reskinAsset);
  EXPECT_EQ(reskin.reskinAsset->dynamicSpriteSource, DynamicSpriteSource::SeparateTextures);
  EXPECT_EQ(shown_at("loop4", 0.2f), "k0");
  // With two alternatives the valid indices are 0 and 1, so 2 is the first one refused. A refused
  // index leaves the current choice in place.
  for (int ignored : {2, 3, -1}) {
    reskin.SetIndex(ignored);
    EXPECT_EQ(reskin.alternateIndex, 0) << ignored;
  }
  reskin.SetIndex(1);
  // The index picks within the keyframe and the time picks the keyframe: 0.2 lies in the first
  // span and gives alt0, 0.7 in the second and gives alt1.
  EXPECT_EQ(shown_at("loop4", 0.2f), "alt0");
  EXPECT_EQ(shown_at("loop4", 0.7f), "alt1");

  // An asset made in code whose second keyframe lists one sprite only: the animation's own sprite stays, with
  // one warning.
  auto made = std::make_shared<AnimatorReskinDynamic>(*reskin.reskinAsset);
  // Shortens a copy, so the loaded asset stays whole. The index is still 1, and the second
  // keyframe now has a sprite at 0 only.
  made->states[0].keyframes[1].sprites.resize(1);
  reskin.SetReskin(Resource<AnimatorReskinDynamic>(made, "Reskins/Made"));
  renderer->sprite = e->resources().load<Sprite>("Sprites/alt3");
  EXPECT_EQ(shown_at("loop4", 0.7f), "alt3");
  // A second frame with the same gap, so the count below shows that the warning is not repeated
  // per frame.
  EXPECT_EQ(shown_at("loop4", 0.8f), "alt3");
  EXPECT_EQ(e.log().count(LogLevel::Warning), 1);
}

TEST_F(ReskinFixture, AKeyframeWithoutEveryAlternativeIsRefusedWhenTheAssetLoads) {
  std::string error;
  // A failed load gives an empty resource and puts the reason in the string passed in.
  EXPECT_FALSE(e->resources().load<AnimatorReskinDynamic>("Reskins/Short", &error));
  EXPECT_NE(error.find("Reskins/Short.reskin-dynamic.json"), std::string::npos) << error;
  EXPECT_NE(error.find("states[0].keyframes[1].sprites: 1 sprites for alternateCount 2"), std::string::npos)
      << error;
}

TEST_F(ReskinFixture, ABadAssetIsRefusedNamingItsFileAndField) {
  struct Case {
    const char* path;
    const char* field;
  };
  // The missing sprite is reported while the reskin loads, not when its keyframe is due, and the
  // error gives both the file and the path to the field inside it.
  for (Case c : {Case{"Reskins/BadTime", "states[0].keyframes[0].normalizedTime"},
                 Case{"Reskins/NoSprite", "states[0].keyframes[0].sprite"}}) {
    std::string error;
    EXPECT_FALSE(e->resources().load<AnimatorReskin>(c.path, &error));
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_NE(error.find(std::string(c.path) + ".reskin.json"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cadence::shop::testing
