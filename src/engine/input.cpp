/*
 * Turns queued key and pointer events into a state that stays put for one frame. Calls such as
 * press and pointer_move only append to queue_; begin_frame clears the one-frame flags, applies
 * the releases held over from the previous frame, then replays the queue and keeps back the
 * primary pointer events that must wait. The key and pointer queries read the resulting arrays, so
 * their answers change only at begin_frame. Virtual buttons sit on top: a name is looked up in
 * buttons_, and its keys are checked against the same arrays.
 */
#include "engine/input.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "formats/atomic_file.h"
#include "engine/log.h"

namespace cadence {

namespace {

// Indexed by the numeric value of Key, so the order here must match the enumeration exactly. One
// name too many does not compile, but one too few compiles and leaves the last key with an empty
// name.
constexpr std::array<std::string_view, key_count> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Folds only the letters A to Z, so the result does not depend on the locale. The sizes are
  // compared before std::equal runs because it reads as many characters from b as a has.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// Key is unsigned underneath, so only the upper bound needs a check. Anything past F12 gives -1,
// which callers must test before indexing an array.
int index_of(Key key) {
  int i = static_cast<int>(key);
  return i < key_count ? i : -1;
}

}  // namespace

std::string_view key_name(Key key) {
  int i = index_of(key);
  return i < 0 ? std::string_view() : kKeyNames[i];
}

std::optional<Key> key_from_name(std::string_view name) {
  for (int i = 0; i < key_count; ++i)
    if (same_ignoring_case(name, kKeyNames[i])) return static_cast<Key>(i);
  return std::nullopt;
}

Input::Input(Log* log) : log_(log) {}

void Input::begin_frame() {
  // Copied before any release or event touches held_, so button_down can tell keys held on entry
  // to this frame from keys pressed in it.
  before_ = held_;
  down_.fill(false);
  up_.fill(false);
  pointer_down_ = pointer_up_ = false;
  pointer_presses_.clear();
  other_down_.fill(false);
  other_up_.fill(false);
  // Starts at 1 because index 0 stands for the primary button, which has its own fields. Paying
  // out these releases ahead of the queue lets a new press in this frame find the button free and
  // count as down.
  for (int b = 1; b < pointer_button_count; ++b) {
    if (!other_release_next_[b]) continue;
    other_release_next_[b] = false;
    other_held_[b] = false;
    other_up_[b] = true;
  }
  // Clicks queued since the last frame become this frame's list, and the previous list is dropped
  // after the swap.
  object_clicks_.swap(queued_object_clicks_);
  queued_object_clicks_.clear();

  // A tap's release that was held over from the last frame comes first, so this frame's own events are never
  // behind: a key tapped on every frame goes up and down again in each of them.
  for (int i = 0; i < key_count; ++i) {
    // For a key tapped on frames 1 and 2, frame 1 sets down_ and puts the release off. Frame 2
    // sets up_ here, then its own press sets down_ again and its release is put off in turn.
    if (!release_next_[i]) continue;
    release_next_[i] = false;
    held_[i] = false;
    up_[i] = true;
  }
  // The pointer's events after its press or release wait for the next frame, in order, moves included, so
  // positions stay in step: the event system takes one press or one release a frame.
  bool pointer_changed = false;
  std::vector<Event>& later = later_;  // kept between frames, so queuing events allocates nothing once grown
  // After the swap at the end of the previous call this holds events already handled, which would
  // be replayed if they were not cleared.
  later.clear();
  for (const Event& e : queue_) {
    switch (e.type) {
      case EventType::KeyPress:
      case EventType::KeyRelease: {
        int i = index_of(e.key);
        if (i < 0) break;
        if (e.type == EventType::KeyPress) {
          // The older flags were cleared above, so one set here comes from a release earlier in
          // this same queue. Press, release, press within a frame thus merges into a single press
          // with no up_ reported.
          if (release_next_[i]) {
            release_next_[i] = false;  // tapped and pressed again: the key stays down
          } else if (!held_[i]) {
            held_[i] = down_[i] = true;
          }
          // A press of a held key (key repeat) changes nothing.
        } else if (held_[i]) {
          if (down_[i])
            release_next_[i] = true;  // down and up within one frame: one tap, down now and up next frame
          else {
            held_[i] = false;
            up_[i] = true;
          }
        }
        // A release of a free key changes nothing.
        break;
      }
      case EventType::PointerPress:
      case EventType::PointerRelease:
      case EventType::PointerMove:
      case EventType::PointerLeave:
        // The other buttons skip the one-change limit below, and their events leave
        // pointer_position_ as it was.
        if ((e.type == EventType::PointerPress || e.type == EventType::PointerRelease) &&
            e.button != PointerButton::Primary) {
          apply_other_button(e);
          break;
        }
        // With press, move, release queued together, the press is applied now and the other two
        // wait. The next frame applies the move, then the release, so a drag ends at the right
        // place.
        if (pointer_changed) {
          later.push_back(e);
          break;
        }
        if (e.type == EventType::PointerLeave) {
          pointer_hovering_ = false;
          break;
        }
        // The position is taken even from a press while already held or a release while free. Such
        // an event does not use up the frame's one change, so the events after it are still
        // applied.
        pointer_position_ = e.position;
        if (e.type == EventType::PointerMove) pointer_hovering_ = true;
        if (e.type == EventType::PointerPress && !pointer_held_) {
          pointer_held_ = pointer_down_ = true;
          pointer_presses_.push_back(e.position);
          pointer_changed = true;
        } else if (e.type == EventType::PointerRelease && pointer_held_) {
          pointer_held_ = false;
          pointer_up_ = true;
          pointer_changed = true;
        }
        break;
    }
  }
  // The held-back events become the head of the queue, so whatever is queued before the next frame
  // lands behind them.
  queue_.swap(later);
}

// Works like the key branch of begin_frame: a release in the same frame as its press is only noted
// in other_release_next_, and the next begin_frame carries it out. A press before then cancels it.
void Input::apply_other_button(const Event& e) {
  const auto b = static_cast<size_t>(e.button);
  // The index is checked before use, so the primary button and values outside the enumeration are
  // ignored.
  if (b == 0 || b >= other_held_.size()) return;
  if (e.type == EventType::PointerPress) {
    if (other_release_next_[b])
      other_release_next_[b] = false;
    else if (!other_held_[b])
      other_held_[b] = other_down_[b] = true;
  } else if (other_held_[b]) {
    if (other_down_[b]) {
      other_release_next_[b] = true;
    } else {
      other_held_[b] = false;
      other_up_[b] = true;
    }
  }
}

bool Input::pointer_button_down(PointerButton button) const {
  const auto b = static_cast<size_t>(button);
  // The primary button is kept in its own fields, and slot 0 of the arrays is never set.
  if (b == 0) return pointer_down_;
  return b < other_down_.size() && other_down_[b];
}

bool Input::pointer_button(PointerButton button) const {
  const auto b = static_cast<size_t>(button);
  if (b == 0) return pointer_held_;
  return b < other_held_.size() && other_held_[b];
}

bool Input::pointer_button_up(PointerButton button) const {
  const auto b = static_cast<size_t>(button);
  if (b == 0) return pointer_up_;
  return b < other_up_.size() && other_up_[b];
}

bool Input::key_down(Key key) const {
  int i = index_of(key);
  return i >= 0 && down_[i];
}

bool Input::key(Key key) const {
  int i = index_of(key);
  return i >= 0 && held_[i];
}

bool Input::key_up(Key key) const {
  int i = index_of(key);
  return i >= 0 && up_[i];
}

bool Input::any_key_down() const {
  return pointer_down_ || std::find(other_down_.begin(), other_down_.end(), true) != other_down_.end() ||
         std::find(down_.begin(), down_.end(), true) != down_.end();
}

bool Input::any_key() const {
  return pointer_held_ || std::find(other_held_.begin(), other_held_.end(), true) != other_held_.end() ||
         std::find(held_.begin(), held_.end(), true) != held_.end();
}

const std::vector<Key>* Input::button_keys(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return &it->second;
  // The insert succeeds only the first time a name is seen, so a button polled every frame is
  // logged once. Without a log nothing is remembered.
  if (log_ && warned_buttons_.insert(std::string(name)).second)
    log_->warning("Input button \"" + std::string(name) + "\" is not defined");
  return nullptr;
}

bool Input::button(std::string_view name) const {
  const auto* keys = button_keys(name);
  if (!keys) return false;
  return std::any_of(keys->begin(), keys->end(), [&](Key k) { return key(k); });
}

bool Input::button_down(std::string_view name) const {
  const auto* keys = button_keys(name);
  if (!keys) return false;
  // Went down this frame, unless another of its keys kept it pressed all along.
  bool went_down = false;
  for (Key k : *keys) {
    int i = index_of(k);
    if (i < 0) continue;
    // A key held on entry and not released keeps the button pressed: with Return held, pressing
    // Space on the same button is no new press. If Return goes up in the frame Space goes down,
    // the button counts as pressed anew.
    if (before_[i] && !up_[i]) return false;
    went_down = went_down || down_[i];
  }
  return went_down;
}

bool Input::button_up(std::string_view name) const {
  const auto* keys = button_keys(name);
  if (!keys) return false;
  // Went up this frame, unless another of its keys, held before this frame, still holds it.
  bool went_up = false;
  for (Key k : *keys) {
    int i = index_of(k);
    if (i < 0) continue;
    // A key that went down only this frame does not hold the release back. When Return goes up as
    // Space goes down, button_up and button_down are therefore both true in that frame.
    if (held_[i] && !down_[i]) return false;
    went_up = went_up || up_[i];
  }
  return went_up;
}

void Input::press(Key key) { queue_.push_back({EventType::KeyPress, key, {}}); }

void Input::release(Key key) { queue_.push_back({EventType::KeyRelease, key, {}}); }

void Input::pointer_press(Vec2 position, PointerButton button) {
  // Key::A merely fills the field; begin_frame reads the key of key events only.
  queue_.push_back({EventType::PointerPress, Key::A, position, button});
}

void Input::pointer_release(Vec2 position, PointerButton button) {
  queue_.push_back({EventType::PointerRelease, Key::A, position, button});
}

void Input::pointer_move(Vec2 position) { queue_.push_back({EventType::PointerMove, Key::A, position}); }

void Input::pointer_leave() { queue_.push_back({EventType::PointerLeave, Key::A, {}}); }

void Input::click_object(std::string name_or_path) { queued_object_clicks_.push_back(std::move(name_or_path)); }

// Nothing is let go here: the held state lasts until the next begin_frame replays these releases,
// so every held key still gets its frame of key_up. The queue has to be emptied first, or the new
// releases would be dropped with it.
void Input::release_all() {
  queue_.clear();
  // A tap's pending release is one of the releases queued below.
  release_next_.fill(false);
  queued_object_clicks_.clear();
  for (int i = 0; i < key_count; ++i)
    if (held_[i]) release(static_cast<Key>(i));
  if (pointer_held_) pointer_release(pointer_position_);
  other_release_next_.fill(false);
  for (int b = 1; b < pointer_button_count; ++b)
    if (other_held_[b]) pointer_release(pointer_position_, static_cast<PointerButton>(b));
}

void Input::set_button(std::string_view name, std::vector<Key> keys) {
  buttons_[std::string(name)] = std::move(keys);
}

// Builds the new map aside and installs it even when some entries were bad, so false does not mean
// the old map is still in use. Only a value that is not an object leaves the old map in place.
bool Input::load_buttons(const nlohmann::json& map, std::string_view source) {
  auto warn = [&](const std::string& text) {
    if (log_) log_->warning(std::string(source) + ": " + text);
  };
  if (!map.is_object()) {
    warn("the button map must be a JSON object of button name to a list of key names");
    return false;
  }
  bool all_good = true;
  decltype(buttons_) loaded;
  for (const auto& [name, keys] : map.items()) {
    if (!keys.is_array()) {
      warn("button \"" + name + "\" must list its keys, like [\"Return\", \"Space\"]");
      all_good = false;
      continue;
    }
    // Creates the entry before its keys are read. A button whose keys are all unknown is therefore
    // defined with an empty list and reads false without a "not defined" warning.
    std::vector<Key>& out = loaded[name];
    for (const auto& k : keys) {
      std::optional<Key> key = k.is_string() ? key_from_name(k.get<std::string>()) : std::nullopt;
      if (!key) {
        warn("button \"" + name + "\": unknown key " + k.dump());
        all_good = false;
        continue;
      }
      out.push_back(*key);
    }
  }
  buttons_ = std::move(loaded);
  // Names already reported may be missing from the new map too, so each may be logged once more.
  warned_buttons_.clear();
  return all_good;
}

bool Input::load_buttons_file(const std::filesystem::path& file) {
  std::string error;
  auto text = read_file(file, &error);
  if (!text) {
    if (log_) log_->warning("Input buttons not loaded: " + error);
    return false;
  }
  // With exceptions off, malformed text yields a discarded value, which must be caught here to be
  // reported as invalid JSON.
  nlohmann::json map = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (map.is_discarded()) {
    if (log_) log_->warning("Input buttons not loaded: '" + file.string() + "' is not valid JSON");
    return false;
  }
  return load_buttons(map, file.string());
}

}  // namespace cadence
