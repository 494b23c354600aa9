/*
 * Keeps a choice among options, mirrors it into a caption, and builds the open list from ordinary
 * objects each time it is shown. set() clamps a requested value, refreshes the caption and then
 * tells listeners, while loading and replacing options write value_ directly and stay silent.
 * show() puts a transparent blocker and then the list under the root canvas; a tap on a row comes
 * back through DropdownItem, which closes the list before it sets the value. The list_ reference
 * doubles as the open flag.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace cadence {

// Returns an empty string on success, otherwise the message. The text form replaces the whole
// option, while the object form writes just the keys it finds and leaves the rest of `out` as it
// was; the first bad key ends the reading.
std::string FieldCodec<DropdownOption>::read(DropdownOption& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    out = {j.get<std::string>(), {}};
    return {};
  }
  if (!j.is_object()) return "expected an option text or {\"text\", \"image\"}, got " + json_kind(j);
  for (const auto& [key, value] : j.items()) {
    std::string err;
    if (key == "text") err = FieldCodec<std::string>::read(out.text, value, ctx);
    else if (key == "image") err = FieldCodec<Resource<Sprite>>::read(out.image, value, ctx);
    else err = "unknown key '" + key + "' (an option has text and image)";
    if (!err.empty()) return key + ": " + err;
  }
  return {};
}

namespace {

// A list or row image showing its picture, sliced when the picture was drawn with a border.
void dress(Image& image, const Resource<Sprite>& sprite) {
  if (!sprite) return;
  image.sprite = sprite;
  const Vec4& b = sprite->border;
  if (b.x + b.y + b.z + b.w > 0) image.type = ImageType::Sliced;
}

}  // namespace

void Dropdown::reflect(Reflect<Dropdown>& r) {
  r.name("Dropdown")
      .base<Selectable>()
      .field("options", &Dropdown::options_)
      .field("value", &Dropdown::value_)
      .field("caption_text", &Dropdown::caption_text)
      .field("caption_image", &Dropdown::caption_image)
      .field("on_value_changed", &Dropdown::on_value_changed)
      .field("list_sprite", &Dropdown::list_sprite)
      .field("item_sprite", &Dropdown::item_sprite)
      .field("chosen_item_sprite", &Dropdown::chosen_item_sprite)
      .field("item_height", &Dropdown::item_height)
      .field("list_width", &Dropdown::list_width)
      .field("list_padding", &Dropdown::list_padding)
      .field("columns", &Dropdown::columns);
}

void Dropdown::awake() {
  Selectable::awake();
  // The loaded value may not fit the loaded options: with three options, 7 becomes 2. No listener
  // is told.
  value_ = options_.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
  refresh_shown_value();
}

void Dropdown::set(int v, bool notify) {
  if (options_.empty()) return;
  // Clamping comes before the comparison, so with three options and the last one chosen, asking
  // for 9 gives 2 again and counts as no change.
  int c = std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  if (c == value_) return;
  value_ = c;
  refresh_shown_value();
  if (notify) on_value_changed.invoke(value_);
}

void Dropdown::set_value(int v) { set(v, true); }
void Dropdown::set_value_without_notify(int v) { set(v, false); }

void Dropdown::set_options(std::vector<DropdownOption> options) {
  options_ = std::move(options);
  value_ = 0;
  refresh_shown_value();
}

void Dropdown::add_options(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options_.push_back({t, {}});
  refresh_shown_value();
}

void Dropdown::add_options(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  refresh_shown_value();
}

void Dropdown::clear_options() { set_options({}); }

void Dropdown::refresh_shown_value() {
  // With no options value_ is 0 and fails this test, which blanks the caption.
  const DropdownOption* o = value_ >= 0 && value_ < static_cast<int>(options_.size()) ? &options_[value_] : nullptr;
  if (Text* t = caption_text.get()) t->text = o ? o->text : "";
  if (Image* i = caption_image.get()) {
    i->sprite = o ? o->image : Resource<Sprite>{};
    i->set_enabled(static_cast<bool>(i->sprite));
  }
}

void Dropdown::on_pointer_click(const PointerEvent&) {
  if (!is_interactable()) return;
  engine().audio().board().pressed(game_object());
  if (is_expanded())
    hide();
  else
    show();
}

void Dropdown::show() {
  if (is_expanded() || options_.empty()) return;
  Canvas* canvas = Canvas::root_of(game_object());
  if (!canvas) return;
  GameObject& top = canvas->game_object();
  const float scale = canvas->scale_factor();

  // Both go last under the canvas, so they are drawn over everything else on it.
  GameObject& blocker = engine().create_object("Blocker", &top);
  // Hit testing finds graphics alone, so the blocker needs an Image even at zero alpha. Created
  // before the list, it lies beneath it and catches the taps that miss it.
  blocker.add_component<RectTransform>().stretch_to_parent();
  blocker.add_component<Image>().color = {0, 0, 0, 0};
  blocker.add_component<DropdownBlocker>().dropdown = this;
  blocker_ = &blocker;

  // The list hangs below the drop-down, as wide as it unless told, one row of its height per option and column.
  Rect mine = rect_transform().world_rect();
  // world_rect() is in screen pixels and sizes are in canvas units, hence the division: 120 pixels
  // at a scale of 2 make a row of 60.
  const float row = item_height > 0 ? item_height : mine.height / scale;
  const int cols = std::max(1, columns);
  const int n = static_cast<int>(options_.size());
  // Rounds up, so a part-filled column still has room: 7 options in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int rows = (n + cols - 1) / cols;
  const float width = list_width > 0 ? list_width : mine.width / scale;
  const float pad = std::max(0.f, list_padding);
  const float column = std::max(0.f, width - 2 * pad) / static_cast<float>(cols);
  GameObject& list = engine().create_object("Dropdown List", &top);
  auto& lrt = list.add_component<RectTransform>();
  lrt.anchor_min = lrt.anchor_max = {0, 0};
  lrt.pivot = {0, 1};
  lrt.size_delta = {width, row * static_cast<float>(rows) + 2 * pad};
  // Centred under the drop-down, on the canvas as far as it fits: pushed in from the sides, up from the bottom,
  // never off the top-left.
  const Rect area = ensure_rect_transform(top).world_rect();
  const float w = lrt.size_delta.x * scale, h = lrt.size_delta.y * scale;
  // In pixels: on a canvas 1000 wide, a 200-wide list under an 80-wide drop-down at x 900 would
  // start at 840 and is pushed back to 800. The outer max keeps the left edge on the canvas when
  // the list is wider than it.
  const float left = std::max(area.x, std::min(mine.x + (mine.width - w) / 2, area.x + area.width - w));
  const float top_edge = std::min(area.y + area.height, std::max(mine.y, area.y + h));
  lrt.set_position({left, top_edge});
  dress(list.add_component<Image>(), list_sprite);
  list_ = &list;

  const Text* caption = caption_text.get();
  for (int i = 0; i < n; ++i) {
    GameObject& item = engine().create_object("Item " + std::to_string(i) + ": " + options_[i].text, &list);
    auto& irt = item.add_component<RectTransform>();
    irt.anchor_min = irt.anchor_max = {0, 1};
    irt.pivot = {0, 1};
    irt.size_delta = {column, row};
    // With 3 rows, option 4 lands in column 1, row 1. The y is negative because rows hang from the
    // list's top-left corner.
    irt.anchored_position = {pad + column * static_cast<float>(i / rows), -pad - row * static_cast<float>(i % rows)};
    auto& look = item.add_component<Image>();
    const bool chosen = i == value_;
    // A chosen row without a picture of its own takes the ordinary row picture; the grey tint is
    // used only when neither is set.
    if (const Resource<Sprite>& s = chosen && chosen_item_sprite ? chosen_item_sprite : item_sprite)
      dress(look, s);
    else
      look.color = chosen ? Color{0.8f, 0.8f, 0.8f, 1} : Color{};
    auto& handler = item.add_component<DropdownItem>();
    handler.dropdown = this;
    handler.index = i;
    GameObject& label = engine().create_object("Item Label", &item);
    label.add_component<RectTransform>().stretch_to_parent();
    auto& text = label.add_component<Text>();
    text.text = options_[i].text;
    text.raycast_target = false;
    if (caption) {
      text.font = caption->font;
      text.font_size = caption->font_size;
      text.color = caption->color;
      text.alignment = caption->alignment;
    }
  }
}

// Does nothing when closed, as both references are then null. Clearing them makes is_expanded()
// false at once, so show() can build a new list in the same frame.
void Dropdown::hide() {
  // Out of sight and out of reach at once; gone at the end of the frame.
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* o = r->get()) {
      o->set_active(false);
      engine().destroy(o);
    }
    *r = nullptr;
  }
}

void DropdownItem::on_pointer_click(const PointerEvent&) {
  Dropdown* d = dropdown.get();
  if (!d) return;
  engine().audio().board().pressed(game_object());
  // Closing first means a listener finds the list gone and may open it anew without this call
  // closing it again. The row lives until the end of the frame, so index can still be read.
  d->hide();
  d->set_value(index);
}

}  // namespace cadence
