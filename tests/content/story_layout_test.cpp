// The story screens' texts as laid out on a wide and on a 4:3 screen: each text sits inside the picture it is
// written on (its box, plate, button or panel) and clear of every other picture on that panel, so no line runs
// off its box or under a portrait, an arrow or a neighbouring button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "test_engine.h"

using namespace cadence;

namespace {

bool is_picture(const GameObject& o) {
  const Image* image = o.get_component<Image>();
  return image && image->active_sprite();
}

// The nearest ancestor drawn as a picture: the panel the text is written on.
GameObject* panel_of(const GameObject& o) {
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (is_picture(*p)) return p;
  return nullptr;
}

bool within(const GameObject& inner, const GameObject& outer) {
  for (const GameObject* p = &inner; p; p = p->parent())
    if (p == &outer) return true;
  return false;
}

// Pictures on a panel that has not opened yet have not woken, so they may still lack the rectangle waking gives.
Rect rect_of(GameObject& o) { return ensure_rect_transform(o).world_rect(); }

void pictures_in(GameObject& root, std::vector<GameObject*>& out) {
  if (is_picture(root)) out.push_back(&root);
  for (size_t i = 0; i < root.child_count(); ++i) pictures_in(*root.child(i), out);
}

// Checks every text under `root` (inactive ones too: the panels open later) against its panel.
void check_texts(cadence::testing::TestEngine& e, GameObject& root, int& checked) {
  const float slack = 1.0f;  // a pixel of rounding
  for (Text* text : e->find_objects_of_type<Text>(true)) {
    GameObject& o = text->game_object();
    if (!within(o, root)) continue;
    GameObject* panel = panel_of(o);
    if (!panel) continue;
    ++checked;
    const Rect r = rect_of(o), p = rect_of(*panel);
    EXPECT_GE(r.x, p.x - slack) << o.path() << " runs off the left of " << panel->path();
    EXPECT_GE(r.y, p.y - slack) << o.path() << " runs off the bottom of " << panel->path();
    EXPECT_LE(r.x + r.width, p.x + p.width + slack) << o.path() << " runs off the right of " << panel->path();
    EXPECT_LE(r.y + r.height, p.y + p.height + slack) << o.path() << " runs off the top of " << panel->path();
    std::vector<GameObject*> others;
    pictures_in(*panel, others);
    for (GameObject* other : others) {
      if (within(o, *other) || within(*other, o)) continue;  // what the text is written on, or its own
      const Rect both = r.intersect(rect_of(*other));
      EXPECT_FALSE(both.width > slack && both.height > slack) << o.path() << " lies under " << other->path();
    }
  }
}

TEST(StoryLayout, TextsStayInsideTheirPanelsAndClearOfTheirNeighbours) {
  struct Screen {
    int width, height;
  };
  struct Place {
    const char* scene;
    const char* root;  // the part of the scene the story screens own
  };
  for (const Screen s : {Screen{1920, 1080}, Screen{1024, 768}}) {
    for (const Place place : {Place{"Story", "DialogueCanvas"}, Place{"StorySelect", "Canvas"},
                              Place{"Tutorial", "Canvas/TalkBox"}, Place{"Tutorial", "Canvas/GuideBox"}}) {
      SCOPED_TRACE(std::string(place.scene) + " " + place.root + " at " + std::to_string(s.width) + "x" +
                   std::to_string(s.height));
      cadence::testing::TestEngine e;
      e->app().screen_width = s.width;
      e->app().screen_height = s.height;
      ASSERT_TRUE(e->scenes().load(place.scene));
      e.run(2);
      // The boxes start hidden, so they are found from their canvas.
      const std::string path = place.root;
      const size_t slash = path.find('/');
      GameObject* root = e->find(path.substr(0, slash));
      if (root && slash != std::string::npos) root = root->find_child(path.substr(slash + 1));
      ASSERT_TRUE(root);
      if (std::string(place.scene) == "Story") {
        // A save list entry, as the list makes one, and the key as the item menu shows it.
        GameObject* entries = root->find_child("SaveList/Entries");
        GameObject* grid = root->find_child("ItemMenu/ItemGrid");
        ASSERT_TRUE(entries && grid);
        ASSERT_TRUE(e->instantiate(*e->resources().load<Template>("Story/SaveEntry"), entries));
        ASSERT_TRUE(e->instantiate(*e->resources().load<Template>("Items/Key"), grid));
        e.run(1);
      }
      int checked = 0;
      check_texts(e, *root, checked);
      EXPECT_GT(checked, 0);
    }
  }
}

}  // namespace
