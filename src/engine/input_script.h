// Scripted input: key presses and releases, pointer taps and a quit, each at a frame number, for headless runs,
// recorded games and replays. One event per line: "<frame> press C", "<frame> release C", "<frame> tap C"
// (down this frame, up the next), "<frame> click X Y", "<frame> click-on <element name or path>",
// "<frame> pointer-down X Y" and "<frame> pointer-up X Y" (a press held over the frames between),
// "<frame> pointer-move X Y" (a mouse resting there, or dragging a held press), "<frame> pointer-leave" (the mouse
// leaves the window), "<frame> quit"; "#" starts a comment.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"

namespace cadence {

class InputScript {
 public:
  enum class Action { Press, Release, Tap, Click, ClickOn, PointerDown, PointerUp, PointerMove, PointerLeave, Quit };
  struct Event {
    int frame = 0;
    Action action = Action::Press;
    Key key = Key::A;
    Vec2 position;
    std::string target;  // the element a ClickOn clicks
    bool operator==(const Event&) const = default;
  };

  InputScript() = default;
  explicit InputScript(std::vector<Event> events);

  // Parses the text form; throws std::runtime_error naming `source` and the line on a bad line.
  static InputScript parse(std::string_view text, std::string_view source = "input script");
  // Reads and parses a file; throws std::runtime_error naming the file.
  static InputScript load(const std::filesystem::path& file);

  // The text form, one event per line in frame order; parse(text()) gives the same script.
  std::string text() const;

  // Queues this frame's events on `input` (taps also queue their release, seen the next frame).
  void apply(int frame, Input& input) const;
  // Whether the script ends the run at this frame.
  bool wants_quit(int frame) const;
  // The last frame with an event; -1 when empty.
  int last_frame() const { return events_.empty() ? -1 : events_.back().frame; }

  // Adds an event (kept in frame order, after earlier events of the same frame).
  void add(Event event);
  const std::vector<Event>& events() const { return events_; }

 private:
  void sort_by_frame();
  std::vector<Event> events_;
};

}  // namespace cadence
