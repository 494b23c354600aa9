/*
 * Fills text elements from the text table through LocalizingManager. TextLocalize looks its row up
 * on enabling and on each refresh, while TextForLocal does it once by a delayed call.
 */
#include "options/text_localize.h"

#include "options/localizing_manager.h"

namespace cadence::options {

void TextLocalize::reflect(Reflect<TextLocalize>& r) { r.name("TextLocalize").field("_ID", &TextLocalize::_ID); }

void TextLocalize::refresh() {
  Text* text = game_object().get_component<Text>();
  if (text == nullptr) {
    engine().log().error("TextLocalize: no text element on this object", game_object());
    return;
  }
  // An identifier without a row gives an empty string, which blanks the element.
  text->text = LocalizingManager::Instance().GetValue(_ID);
}

void TextForLocal::reflect(Reflect<TextForLocal>& r) {
  r.name("TextForLocal")
      .field("TextObject", &TextForLocal::TextObject)
      .field("Talk", &TextForLocal::Talk)
      .field("LocalNumber", &TextForLocal::LocalNumber)
      .operation("textshow", &TextForLocal::textshow);
}

// The call is made by name, so the string must match the operation registered above.
void TextForLocal::awake() { invoke("textshow", 0.01f); }

void TextForLocal::textshow() {
  // The number becomes plain decimal without padding: 12 looks up row "12".
  Talk = LocalizingManager::Instance().GetValue(std::to_string(LocalNumber));
  if (Text* text = TextObject.get()) {
    text->text = Talk;
  } else {
    engine().log().error("TextForLocal: TextObject is not set", game_object());
  }
}

}  // namespace cadence::options
