// The two components that put texts of the game's text table into text elements: TextLocalize by
// identifier whenever it is enabled, TextForLocal by line number shortly after it wakes.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/text.h"

namespace cadence::options {

// Shows the text of row `_ID` in the text element on its own object each time it is enabled.
class TextLocalize : public Component {
 public:
  std::string _ID;

  static void reflect(Reflect<TextLocalize>& r);
  void on_enable() override { refresh(); }
  // Shows the row's text in the current language.
  void refresh();
};

// Shows the text of row `LocalNumber` (written in decimal) in `TextObject`, 0.01 s after waking.
class TextForLocal : public Component {
 public:
  Ref<Text> TextObject;
  std::string Talk;  // the text last shown
  int LocalNumber = 0;

  static void reflect(Reflect<TextForLocal>& r);
  void awake() override;
  void textshow();
};

}  // namespace cadence::options
