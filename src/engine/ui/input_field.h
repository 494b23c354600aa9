// A one-line text entry. A tap focuses it; typed text arrives through the event system (the desktop window
// forwards its text input); Backspace deletes, Return or losing the focus ends the edit.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace cadence {

class InputField : public Selectable, public PointerHandler {
 public:
  static void reflect(Reflect<InputField>& r);

  // The text element that shows the entry, and the hint shown while it is empty.
  Ref<Text> text_component;
  Ref<Graphic> placeholder;
  // At most this many characters (code points); 0 for no limit.
  int character_limit = 0;
  ValueEvent<std::string> on_value_changed;
  // Runs with the final text when an edit ends.
  ValueEvent<std::string> on_end_edit;

  const std::string& text() const { return text_; }
  // Cut to the character limit; listeners hear of real changes only.
  void set_text(std::string_view text);
  void set_text_without_notify(std::string_view text);
  bool is_focused() const { return focused_; }
  void activate();
  // Ends the edit, telling on_end_edit.
  void deactivate();
  // Adds typed text at the end while focused; a line break ends the edit.
  void type_text(std::string_view typed);

  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override { activate(); }
  void on_select() override { activate(); }
  void on_deselect() override { deactivate(); }
  void awake() override;
  void update() override;
  void on_disable() override { focused_ = false; }

 private:
  void set(std::string_view text, bool notify);
  void show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace cadence
