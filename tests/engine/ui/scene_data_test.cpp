// Every widget, the layout group and the camera as a scene file writes them: the fields land, ranges apply once
// the scene is built, and bindings reach their targets.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

std::vector<std::string> g_notes;

class Tally : public Component {
 public:
  static void reflect(Reflect<Tally>& r) { r.name("Tally").operation("Note", &Tally::Note); }
  void Note(std::string what) { g_notes.push_back(what); }
};

template <class T>
T& on(Engine& e, const char* path) {
  GameObject* o = e.find(path);
  if (!o) throw std::runtime_error(std::string("no ") + path);
  T* t = o->get_component<T>();
  if (!t) throw std::runtime_error(std::string("no component on ") + path);
  return *t;
}

TEST(SceneData, WidgetsLayoutAndCameraLoadFromAScene) {
  g_notes.clear();
  TypeRegistry::global().ensure<Tally>();
  TestEngine e(CADENCE_TEST_DATA_DIR "/ui/content");
  std::string error;
  ASSERT_TRUE(e->scenes().open(CADENCE_TEST_DATA_DIR "/ui/content/widgets.json", LoadMode::Single, &error)) << error;
  e.run(1);

  // Ranges apply once every field is in, whatever order the file gives them in.
  EXPECT_EQ(on<Slider>(*e, "Canvas/Options/Music").value(), -40);
  auto& dropdown = on<Dropdown>(*e, "Canvas/Options/Language");
  ASSERT_EQ(dropdown.options().size(), 2u);
  EXPECT_EQ(dropdown.options()[1].image->size, (Vec2{48, 32}));
  auto& label = on<Text>(*e, "Canvas/Options/Language/Label");
  EXPECT_EQ(label.text, "English");
  ASSERT_TRUE(label.font);
  EXPECT_EQ(label.font.name(), "Rounded");
  EXPECT_FLOAT_EQ(label.font->advance, 0.6f);
  EXPECT_EQ(label.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(on<InputField>(*e, "Canvas/Options/Name").text(), "Play");
  EXPECT_FLOAT_EQ(label.shown_alpha(), 0.25f);  // its colour's half under the group's half

  // The group stacked its children from the top: 20 padding, then 60 and 10 spacing.
  Rect music = on<RectTransform>(*e, "Canvas/Options/Music").world_rect();
  EXPECT_FLOAT_EQ(music.y + music.height, 1080 - 20 - 60 - 10);

  auto& scroll = on<ScrollRect>(*e, "Canvas/Pages");
  EXPECT_EQ(scroll.content.get(), &on<RectTransform>(*e, "Canvas/Pages/Content"));
  EXPECT_FALSE(scroll.vertical);
  EXPECT_EQ(scroll.movement_type, MovementType::Unrestricted);

  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->viewport_rect, (Rect{0.125f, 0, 0.75f, 1}));
  EXPECT_EQ(cam->clear_flags, CameraClear::SolidColor);
  EXPECT_TRUE(cam->orthographic);

  // Bindings: the toggle's change, and the hold button's press and release.
  EventSystem& es = *EventSystem::current();
  Rect toggle = on<RectTransform>(*e, "Canvas/Options/Autosize").world_rect();
  es.click_at(toggle.center());
  EXPECT_TRUE(on<Toggle>(*e, "Canvas/Options/Autosize").is_on());
  EXPECT_TRUE(on<Image>(*e, "Canvas/Options/Autosize/Check").enabled());
  // An image's kind has its own key, as "type" names the component.
  auto& radial = on<Image>(*e, "Canvas/Options/Next");
  EXPECT_EQ(radial.type, ImageType::Filled);
  EXPECT_EQ(radial.fill_method, FillMethod::Radial360);
  EXPECT_EQ(radial.fill_origin, 2);
  EXPECT_FLOAT_EQ(radial.fill_amount(), 0.5f);
  Vec2 next = on<RectTransform>(*e, "Canvas/Options/Next").world_rect().center();
  e->input().pointer_press(next);
  e.run(1);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"toggled", "held"}));
  e->input().pointer_release(next);
  e.run(1);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"toggled", "held", "let go"}));
}

}  // namespace
