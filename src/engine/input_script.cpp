/*
 * Plays a text script of input events, one per line as a frame number, an action and its
 * arguments. parse turns the lines into events and throws at the first bad one, naming the source
 * and line; the constructor then sorts them by frame, and add keeps that order. apply depends on
 * the order to find a frame's events by binary search, and only queues them on the Input, so they
 * show after its next begin_frame. Quitting is not an input event: the caller has to ask
 * wants_quit about each frame.
 */
#include "engine/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "formats/atomic_file.h"

namespace cadence {

namespace {

const char* action_name(InputScript::Action action) {
  switch (action) {
    case InputScript::Action::Press: return "press";
    case InputScript::Action::Release: return "release";
    case InputScript::Action::Tap: return "tap";
    case InputScript::Action::Click: return "click";
    case InputScript::Action::ClickOn: return "click-on";
    case InputScript::Action::PointerDown: return "pointer-down";
    case InputScript::Action::PointerUp: return "pointer-up";
    case InputScript::Action::PointerMove: return "pointer-move";
    case InputScript::Action::PointerLeave: return "pointer-leave";
    case InputScript::Action::Quit: return "quit";
  }
  return "?";
}

// The whole word must be used up, so "12a" fails although 12 could be read from it. A leading plus
// sign and a value too large for N fail too.
template <class N>
bool parse_number(const std::string& word, N& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

// A pixel coordinate: a finite number small enough that a float still tells whole pixels apart (2^24).
bool screen_coordinate(float v) { return std::isfinite(v) && std::fabs(v) <= 16777216.f; }

}  // namespace

InputScript::InputScript(std::vector<Event> events) : events_(std::move(events)) { sort_by_frame(); }

// The sort is stable, so events of one frame keep the order they were given in; a press written
// before its release must reach the Input first.
void InputScript::sort_by_frame() {
  // Once for the whole script: inserting each event in place costs a move of every later one, which made a file
  // written in reverse order load in quadratic time.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
}

void InputScript::add(Event event) {
  // Finds the place after every event of the same frame: with frames 3, 5, 5, 8, a new event for
  // frame 5 goes in just before the 8. Events added to one frame thus play in the order of their
  // adding.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.frame,
                             [](int frame, const Event& e) { return frame < e.frame; });
  events_.insert(at, event);
}

InputScript InputScript::parse(std::string_view text, std::string_view source) {
  std::vector<Event> events;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a '#', find returns npos and the whole line is kept. The cut is made before the
    // words are split, so a '#' inside an element's name also starts a comment.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank and comment-only lines are skipped but still counted, so the line numbers in errors
    // match the text.
    if (w.empty()) continue;
    // Always throws, which is why the code after each check may use w[1] or *key without returning
    // first.
    auto fail = [&](std::string_view what) {
      throw std::runtime_error(fmt::format("{}: line {}: {}", source, number, what));
    };
    Event e;
    if (!parse_number(w[0], e.frame) || e.frame < 0) fail(fmt::format("\"{}\" is not a frame number", w[0]));
    if (w.size() < 2) fail("an action must follow the frame");
    const std::string& action = w[1];
    if (action == "press" || action == "release" || action == "tap") {
      e.action = action == "press" ? Action::Press : action == "release" ? Action::Release : Action::Tap;
      if (w.size() != 3) fail(fmt::format("\"{}\" takes one key", action));
      auto key = key_from_name(w[2]);
      if (!key) fail(fmt::format("unknown key \"{}\"", w[2]));
      e.key = *key;
    } else if (action == "click" || action == "pointer-down" || action == "pointer-up" || action == "pointer-move") {
      e.action = action == "click"          ? Action::Click
                 : action == "pointer-down" ? Action::PointerDown
                 : action == "pointer-up"   ? Action::PointerUp
                                            : Action::PointerMove;
      if (w.size() != 4 || !parse_number(w[2], e.position.x) || !parse_number(w[3], e.position.y))
        fail(fmt::format("\"{}\" takes two numbers, X and Y", action));
      // Reading a float also accepts words such as "inf" and "nan", so the values need this check
      // even after they parsed.
      if (!screen_coordinate(e.position.x) || !screen_coordinate(e.position.y))
        fail(fmt::format("\"{}\" at {} {} is not a position on a screen", action, w[2], w[3]));
    } else if (action == "pointer-leave") {
      e.action = Action::PointerLeave;
      if (w.size() != 2) fail("\"pointer-leave\" takes nothing");
    } else if (action == "click-on") {
      e.action = Action::ClickOn;
      // Only a missing name is refused; whether such an element exists is not checked here.
      if (w.size() < 3) fail("\"click-on\" takes the name or path of an element");
      // Names may hold spaces ("Song image"); the words are joined back with one space each.
      for (size_t i = 2; i < w.size(); ++i) e.target += (i > 2 ? " " : "") + w[i];
    } else if (action == "quit") {
      e.action = Action::Quit;
      if (w.size() != 2) fail("\"quit\" takes nothing");
    } else {
      fail(fmt::format("unknown action \"{}\"", action));
    }
    events.push_back(std::move(e));
  }
  return InputScript(std::move(events));
}

InputScript InputScript::load(const std::filesystem::path& file) {
  std::string error;
  auto text = read_file(file, &error);
  // An unreadable file ends in the same exception type as a bad line, so callers need to catch
  // only one.
  if (!text) throw std::runtime_error(error);
  return parse(*text, file.string());
}

// Writes the syntax parse reads, such as "12 tap Space", one event per line in frame order.
// Comments and the original order of the lines are not kept.
std::string InputScript::text() const {
  std::string out;
  for (const Event& e : events_) {
    out += fmt::format("{} {}", e.frame, action_name(e.action));
    switch (e.action) {
      case Action::Click:
      case Action::PointerDown:
      case Action::PointerUp:
      case Action::PointerMove: out += fmt::format(" {} {}", e.position.x, e.position.y); break;
      case Action::ClickOn: out += " " + e.target; break;
      case Action::Quit:
      case Action::PointerLeave: break;
      case Action::Press:
      case Action::Release:
      case Action::Tap: out += fmt::format(" {}", key_name(e.key)); break;
    }
    out += '\n';
  }
  return out;
}

void InputScript::apply(int frame, Input& input) const {
  // With events at frames 3, 5, 5, 8, frame 5 starts at the second event and plays two, while
  // frame 6 lands on the 8 and plays nothing. Events of a frame the caller skips are not made up
  // for later.
  auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                [](const Event& e, int f) { return e.frame < f; });
  for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
    switch (it->action) {
      case Action::Press: input.press(it->key); break;
      case Action::Release: input.release(it->key); break;
      // Both halves are queued at once; the Input shows a free key going down in this frame and
      // holds its release over to the next.
      case Action::Tap:
        input.press(it->key);
        input.release(it->key);
        break;
      // The Input takes one pointer change a frame, so the press lands first and the release waits
      // for a later frame.
      case Action::Click:
        input.pointer_press(it->position);
        input.pointer_release(it->position);
        break;
      case Action::ClickOn: input.click_object(it->target); break;
      case Action::PointerDown: input.pointer_press(it->position); break;
      case Action::PointerUp: input.pointer_release(it->position); break;
      case Action::PointerMove: input.pointer_move(it->position); break;
      case Action::PointerLeave: input.pointer_leave(); break;
      // Nothing is queued for a quit; wants_quit reports it.
      case Action::Quit: break;
    }
  }
}

bool InputScript::wants_quit(int frame) const {
  // Matches the exact frame only, so a quit on a frame that is never asked about goes unnoticed.
  return std::any_of(events_.begin(), events_.end(),
                     [frame](const Event& e) { return e.frame == frame && e.action == Action::Quit; });
}

}  // namespace cadence
