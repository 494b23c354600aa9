// A drop-down: a list of options with one chosen. A click opens the list of options over the canvas; a tap on
// an option chooses it, a tap anywhere else closes the list. The list hangs below the drop-down, centred, in
// columns when asked, and is moved as little as needed to stay on the canvas.
#pragma once

#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace cadence {

struct DropdownOption {
  std::string text;
  Resource<Sprite> image;
};

// Written as a text, or as {"text": ..., "image": sprite path}.
template <>
struct FieldCodec<DropdownOption> {
  static std::string read(DropdownOption& out, const nlohmann::json& j, LoadContext& ctx);
};

class Dropdown : public Selectable, public PointerHandler {
 public:
  static void reflect(Reflect<Dropdown>& r);

  // Shows the chosen option's text and picture.
  Ref<Text> caption_text;
  Ref<Image> caption_image;
  ValueEvent<int> on_value_changed;

  // The open list's look: its picture and its rows' (the chosen row's apart); unset, a plain box of plain rows.
  // Pictures with a border are drawn sliced.
  Resource<Sprite> list_sprite;
  Resource<Sprite> item_sprite;
  Resource<Sprite> chosen_item_sprite;
  // In canvas units: a row's height and the list's width (0: the drop-down's own), the margin inside the list.
  float item_height = 0;
  float list_width = 0;
  float list_padding = 0;
  // Options fill the first column top to bottom, then the next (a long list of languages stays on screen).
  int columns = 1;

  const std::vector<DropdownOption>& options() const { return options_; }
  // Replacing or clearing the options puts the choice back on the first one, without telling listeners.
  void set_options(std::vector<DropdownOption> options);
  void add_options(const std::vector<std::string>& texts);
  void add_options(const std::vector<DropdownOption>& options);
  void clear_options();

  int value() const { return value_; }
  // Clamped to the options; listeners hear only of a real change, once.
  void set_value(int v);
  void set_value_without_notify(int v);
  // Puts the chosen option into the caption.
  void refresh_shown_value();

  // The list of options on screen.
  void show();
  void hide();
  bool is_expanded() const { return static_cast<bool>(list_); }
  GameObject* list_object() const { return list_.get(); }

  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override;
  void awake() override;
  void on_disable() override { hide(); }

 private:
  void set(int v, bool notify);
  std::vector<DropdownOption> options_;
  int value_ = 0;
  Ref<GameObject> list_, blocker_;
};

// One row of an open drop-down's list.
class DropdownItem : public Component, public PointerHandler {
 public:
  Ref<Dropdown> dropdown;
  int index = 0;
  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override;
};

// The see-through cover behind an open list: a tap on it closes the list.
class DropdownBlocker : public Component, public PointerHandler {
 public:
  Ref<Dropdown> dropdown;
  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override {
    if (Dropdown* d = dropdown.get()) d->hide();
  }
};

}  // namespace cadence
