// Keyboard keys, named virtual buttons and the pointer, sampled once per frame. Events are
// injected (by the desktop window, the scripted input or tests) and applied at begin_frame.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace cadence {

class Log;

// Keyboard keys the game and its tools can read. Escape doubles as the phone's back key.
enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// The buttons of a mouse. A touch on the screen is the primary button; only the primary button drives the
// user-interface event system, the others are read by the game alone (the tutorial's attack on the right button).
enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

// How many pointer buttons there are.
inline constexpr int pointer_button_count = 3;

// How many keys there are.
inline constexpr int key_count = static_cast<int>(Key::F12) + 1;

// The key's name as written in input files: "C", "Num0", "Return", "UpArrow", "F12"; empty for
// a value outside the enumeration.
std::string_view key_name(Key key);
// The key with this name, ignoring letter case ("c" is C); nothing for an unknown name.
std::optional<Key> key_from_name(std::string_view name);

// The input state of one frame. A key pressed and released within one frame is one tap: down
// this frame and up the next, so even the shortest tap is seen. That release is applied first
// in the next frame, ahead of the frame's own events, so keys tapped on every frame never fall
// behind: the key then reads up and down in the same frame. The pointer (mouse or first touch)
// changes at most once per frame, its later events waiting for the next frame in order, since
// the event system takes one press or one release a frame.
class Input {
 public:
  // `log` (may be null) hears about bad button maps and unknown button names.
  explicit Input(Log* log = nullptr);

  // Applies the events queued since the previous frame; the frame loop calls it first.
  void begin_frame();

  // Whether the key went down this frame.
  bool key_down(Key key) const;
  // Whether the key is held.
  bool key(Key key) const;
  // Whether the key went up this frame.
  bool key_up(Key key) const;
  // Whether any key or the pointer went down this frame.
  bool any_key_down() const;
  // Whether any key or the pointer is held.
  bool any_key() const;

  // Whether the virtual button went from released to pressed this frame (one of its keys went
  // down while none was held before). Unknown names read false and are logged once.
  bool button_down(std::string_view name) const;
  // Whether one of the button's keys is held.
  bool button(std::string_view name) const;
  // Whether the button went from pressed to released this frame (its last held key went up).
  bool button_up(std::string_view name) const;

  // Whether the pointer (its primary button, or a touch) went down this frame.
  bool pointer_down() const { return pointer_down_; }
  // Whether this pointer button went down this frame. A press and release of a secondary button within one frame
  // is one tap, down this frame and up the next, as with keys.
  bool pointer_button_down(PointerButton button) const;
  // Whether this pointer button is held.
  bool pointer_button(PointerButton button) const;
  // Whether this pointer button went up this frame.
  bool pointer_button_up(PointerButton button) const;
  // Whether the pointer is held.
  bool pointer_held() const { return pointer_held_; }
  // Whether the pointer went up this frame.
  bool pointer_up() const { return pointer_up_; }
  // The pointer's last known position in screen pixels.
  Vec2 pointer_position() const { return pointer_position_; }
  // Whether a mouse rests over the window at pointer_position(): set by a move, cleared when it leaves. Touches
  // and scripted taps never hover, so nothing under them lights up.
  bool pointer_hovering() const { return pointer_hovering_; }
  // Where the pointer went down this frame, for the user-interface event system.
  const std::vector<Vec2>& pointer_presses() const { return pointer_presses_; }
  // User-interface elements (by name or "/"-path) to click this frame, for the event system.
  const std::vector<std::string>& object_clicks() const { return object_clicks_; }

  // Queues a key press for the next frame.
  void press(Key key);
  // Queues a key release for the next frame.
  void release(Key key);
  // Queues a press of a pointer button at `position` for the next frame.
  void pointer_press(Vec2 position, PointerButton button = PointerButton::Primary);
  // Queues a release of a pointer button at `position` for the next frame.
  void pointer_release(Vec2 position, PointerButton button = PointerButton::Primary);
  // Queues a pointer move for the next frame.
  void pointer_move(Vec2 position);
  // Queues the mouse leaving the window for the next frame.
  void pointer_leave();
  // Queues a click on the user-interface element with this name or path for the next frame (scripts and tests
  // that should not depend on where a button sits on screen).
  void click_object(std::string name_or_path);
  // Drops queued events and queues a release of everything held (the window lost focus).
  void release_all();

  // Maps a virtual button to keys, replacing its earlier keys.
  void set_button(std::string_view name, std::vector<Key> keys);
  // Replaces the button map with a JSON object of name → list of key names (see
  // content/input.json). Bad entries are logged naming `source` and skipped; returns whether
  // everything was taken.
  bool load_buttons(const nlohmann::json& map, std::string_view source);
  // Reads a button map file, as load_buttons; a missing or broken file is logged by name.
  bool load_buttons_file(const std::filesystem::path& file);

 private:
  enum class EventType : std::uint8_t { KeyPress, KeyRelease, PointerPress, PointerRelease, PointerMove, PointerLeave };
  struct Event {
    EventType type;
    Key key;
    Vec2 position;
    PointerButton button = PointerButton::Primary;
  };
  // A press or release of a button other than the primary one: those never reach the event system, so they
  // follow the keys' rules rather than the primary pointer's one change a frame.
  void apply_other_button(const Event& e);

  const std::vector<Key>* button_keys(std::string_view name) const;

  Log* log_;
  std::vector<Event> queue_;
  std::vector<Event> later_;  // pointer events held over to the next frame, while begin_frame sorts them
  std::array<bool, key_count> held_{}, down_{}, up_{};
  std::array<bool, key_count> before_{};        // held at the end of the previous frame
  std::array<bool, key_count> release_next_{};  // the release of a tap, applied first in the next frame
  bool pointer_held_ = false, pointer_down_ = false, pointer_up_ = false, pointer_hovering_ = false;
  // The secondary and middle buttons (index 0 unused: the primary button is the fields above).
  std::array<bool, pointer_button_count> other_held_{}, other_down_{}, other_up_{}, other_release_next_{};
  Vec2 pointer_position_;
  std::vector<Vec2> pointer_presses_;
  std::vector<std::string> object_clicks_, queued_object_clicks_;
  std::map<std::string, std::vector<Key>, std::less<>> buttons_;
  mutable std::set<std::string, std::less<>> warned_buttons_;
};

}  // namespace cadence
