// JSON text read with every object's keys checked to be distinct. The library keeps the last of a repeated
// key without a word, so `"Value": 5, "Value": 99999` would mean whichever value a reader happens to take;
// files and requests we read refuse it instead.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace cadence::formats {

// An object that names a key twice: where the object is ("(top)", "[2].log_categories") and the key.
class DuplicateKeyError : public std::runtime_error {
 public:
  DuplicateKeyError(std::string where, std::string key)
      : std::runtime_error(where + ": the key \"" + key + "\" appears twice"), where(std::move(where)), key(std::move(key)) {}
  std::string where;
  std::string key;
};

// Json::parse with repeated keys refused (DuplicateKeyError, whatever `allow_exceptions` says). Syntax
// errors throw the library's parse_error, or give a discarded value when `allow_exceptions` is false.
template <class Json>
Json parse_json_unique_keys(std::string_view text, bool allow_exceptions = true) {
  using Event = typename Json::parse_event_t;
  // One frame per open object or array: what it has seen, for the check and for naming the place.
  struct Frame {
    bool array = false;
    std::size_t children = 0;
    std::string key;
    std::unordered_set<std::string> keys;
  };
  std::vector<Frame> frames;
  auto another_child = [&] {
    if (!frames.empty()) ++frames.back().children;
  };
  auto where = [&] {
    std::string path;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      if (frames[i].array) path += "[" + std::to_string(frames[i].children - 1) + "]";
      else path += (path.empty() ? "" : ".") + frames[i].key;
    }
    return path.empty() ? std::string("(top)") : path;
  };
  typename Json::parser_callback_t check = [&](int, Event event, Json& parsed) {
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        another_child();
        frames.emplace_back().array = event == Event::array_start;
        break;
      case Event::object_end:
      case Event::array_end:
        frames.pop_back();
        break;
      case Event::key: {
        Frame& object = frames.back();
        object.key = parsed.template get<std::string>();
        if (!object.keys.insert(object.key).second) throw DuplicateKeyError(where(), object.key);
        break;
      }
      case Event::value:
        // A value after a key is that key's; only an array counts its children.
        if (!frames.empty() && frames.back().array) another_child();
        break;
    }
    return true;
  };
  return Json::parse(text, check, allow_exceptions);
}

}  // namespace cadence::formats
