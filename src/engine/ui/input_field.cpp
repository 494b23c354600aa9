/*
 * Keeps the entry's text and focus, and passes edits to the text element and listeners. Typing,
 * Backspace and set_text meet in set, which cuts, compares, stores, shows and then notifies.
 * Typing and keys count only while focused.
 */
#include "engine/ui/input_field.h"

#include "engine/engine.h"
#include "formats/utf8.h"

namespace cadence {

void InputField::reflect(Reflect<InputField>& r) {
  r.name("InputField")
      .base<Selectable>()
      .field("text", &InputField::text_)
      .field("text_component", &InputField::text_component)
      .field("placeholder", &InputField::placeholder)
      .field("character_limit", &InputField::character_limit)
      .field("on_value_changed", &InputField::on_value_changed)
      .field("on_end_edit", &InputField::on_end_edit);
}

void InputField::awake() {
  Selectable::awake();
  // A scene's overlong text is cut without telling listeners.
  if (character_limit > 0) text_ = formats::utf8::truncated(text_, static_cast<size_t>(character_limit));
  show();
}

void InputField::show() {
  if (Text* t = text_component.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->set_enabled(text_.empty());
}

void InputField::set(std::string_view text, bool notify) {
  // The copy is needed because update passes a view into text_ itself.
  std::string cut = character_limit > 0 ? formats::utf8::truncated(text, static_cast<size_t>(character_limit)) : std::string(text);
  // At the character limit, further typing cuts back to the same text and raises no event.
  if (cut == text_) return;
  text_ = std::move(cut);
  show();
  if (notify) on_value_changed.invoke(text_);
}

void InputField::set_text(std::string_view text) { set(text, true); }
void InputField::set_text_without_notify(std::string_view text) { set(text, false); }

void InputField::activate() {
  if (!is_interactable()) return;
  focused_ = true;
}

void InputField::deactivate() {
  if (!focused_) return;
  // Focus is dropped before listeners run, so a nested deactivate returns at once and the event
  // fires once.
  focused_ = false;
  on_end_edit.invoke(text_);
}

void InputField::type_text(std::string_view typed) {
  if (!focused_ || !is_interactable()) return;
  // Typing "ab\ncd" adds "ab", drops the rest and ends the edit.
  auto brk = typed.find_first_of("\r\n");
  set(text_ + std::string(typed.substr(0, brk)), true);
  if (brk != std::string_view::npos) deactivate();
}

void InputField::update() {
  if (!focused_) return;
  const Input& in = engine().input();
  // Cutting at the last character's start removes all its bytes.
  if (in.key_down(Key::Backspace) && !text_.empty()) {
    set(std::string_view(text_).substr(0, formats::utf8::last_start(text_)), true);
  }
  if (in.key_down(Key::Return)) deactivate();
}

}  // namespace cadence
