#include "engine/input.h"

#include <algorithm>
#include <bitset>

#include <nlohmann/json.hpp>

#include "formats/atomic_file.h"
#include "engine/log.h"

namespace cadence {

namespace {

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
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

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
  down_.fill(false);
  up_.fill(false);
  pointer_down_ = pointer_up_ = false;
  pointer_presses_.clear();
  object_clicks_.swap(queued_object_clicks_);
  queued_object_clicks_.clear();

  // Once a key has changed this frame, its later events wait for the next frame, in order;
  // the pointer's moves wait behind its press or release too, so positions stay in step.
  std::bitset<key_count> changed;
  bool pointer_changed = false;
  std::vector<Event>& later = later_;  // kept between frames, so queuing events allocates nothing once grown
  later.clear();
  for (const Event& e : queue_) {
    switch (e.type) {
      case EventType::KeyPress:
      case EventType::KeyRelease: {
        int i = index_of(e.key);
        if (i < 0) break;
        if (changed[i]) {
          later.push_back(e);
        } else if (e.type == EventType::KeyPress && !held_[i]) {
          held_[i] = down_[i] = true;
          changed[i] = true;
        } else if (e.type == EventType::KeyRelease && held_[i]) {
          held_[i] = false;
          up_[i] = true;
          changed[i] = true;
        }
        // A press of a held key (key repeat) or a release of a free one changes nothing.
        break;
      }
      case EventType::PointerPress:
      case EventType::PointerRelease:
      case EventType::PointerMove:
        if (pointer_changed) {
          later.push_back(e);
          break;
        }
        pointer_position_ = e.position;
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
  queue_.swap(later);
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
  return pointer_down_ || std::find(down_.begin(), down_.end(), true) != down_.end();
}

bool Input::any_key() const {
  return pointer_held_ || std::find(held_.begin(), held_.end(), true) != held_.end();
}

bool Input::was_held(int i) const {
  // Each key changes at most once per frame, so its previous state follows from this frame's.
  if (down_[i]) return false;
  if (up_[i]) return true;
  return held_[i];
}

const std::vector<Key>* Input::button_keys(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return &it->second;
  if (log_ && warned_buttons_.insert(std::string(name)).second)
    log_->warning("Input button \"" + std::string(name) + "\" is not defined");
  return nullptr;
}

bool Input::button(std::string_view name) const {
  const auto* keys = button_keys(name);
  if (!keys) return false;
  return std::any_of(keys->begin(), keys->end(), [&](Key k) { return key(k); });
}

bool Input::button_held(std::string_view name, bool& before, bool& now) const {
  const auto* keys = button_keys(name);
  if (!keys) return false;
  before = now = false;
  for (Key k : *keys) {
    int i = index_of(k);
    if (i < 0) continue;
    before = before || was_held(i);
    now = now || held_[i];
  }
  return true;
}

bool Input::button_down(std::string_view name) const {
  bool before, now;
  return button_held(name, before, now) && now && !before;
}

bool Input::button_up(std::string_view name) const {
  bool before, now;
  return button_held(name, before, now) && before && !now;
}

void Input::press(Key key) { queue_.push_back({EventType::KeyPress, key, {}}); }

void Input::release(Key key) { queue_.push_back({EventType::KeyRelease, key, {}}); }

void Input::pointer_press(Vec2 position) { queue_.push_back({EventType::PointerPress, Key::A, position}); }

void Input::pointer_release(Vec2 position) { queue_.push_back({EventType::PointerRelease, Key::A, position}); }

void Input::pointer_move(Vec2 position) { queue_.push_back({EventType::PointerMove, Key::A, position}); }

void Input::click_object(std::string name_or_path) { queued_object_clicks_.push_back(std::move(name_or_path)); }

void Input::release_all() {
  queue_.clear();
  queued_object_clicks_.clear();
  for (int i = 0; i < key_count; ++i)
    if (held_[i]) release(static_cast<Key>(i));
  if (pointer_held_) pointer_release(pointer_position_);
}

void Input::set_button(std::string_view name, std::vector<Key> keys) {
  buttons_[std::string(name)] = std::move(keys);
}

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
  nlohmann::json map = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (map.is_discarded()) {
    if (log_) log_->warning("Input buttons not loaded: '" + file.string() + "' is not valid JSON");
    return false;
  }
  return load_buttons(map, file.string());
}

}  // namespace cadence
