// The title screen's sign-in as tests build it: a start button with its connection-lost pop-up (hidden).
#pragma once

#include "engine/engine.h"
#include "online/sign_in.h"

namespace cadence::testing {

inline online::StartBtn& title_with_start_button(Engine& engine) {
  GameObject& popup = engine.create_object("lostpopup");
  popup.set_active(false);
  auto& button = engine.create_object("StartBtn").add_component<online::StartBtn>();
  button.lostpopup = popup;
  return button;
}

}  // namespace cadence::testing
