// The stored record's shape, checked as the text is read (no document is built: a save is the hottest call).
#include <array>
#include <cstdint>
#include <limits>

#include "backend/service.h"

namespace cadence::backend {

namespace {

using nlohmann::json;

enum class Kind { Bool, Int, Scores, Skins };
struct Field {
  const char* name;
  Kind kind;
};
// A field's position here is also its bit in seen_ and the value of current_, so a record may list
// its fields in another order. The masks are built with 1u << i in a uint32_t, so the table must
// stay below 32 entries.
constexpr std::array<Field, 17> kFields{{{"SongScoreList", Kind::Scores},
                                         {"CurrentSkin", Kind::Int},
                                         {"CurrentCharacter", Kind::Int},
                                         {"IsTutorial", Kind::Bool},
                                         {"SongLength", Kind::Int},
                                         {"GameVersion", Kind::Int},
                                         {"GDPRagree", Kind::Bool},
                                         {"SkinOpenList", Kind::Skins},
                                         {"Chara01", Kind::Bool},
                                         {"Chara02", Kind::Bool},
                                         {"Chara03", Kind::Bool},
                                         {"Chara04", Kind::Bool},
                                         {"Chara05", Kind::Bool},
                                         {"Chara06", Kind::Bool},
                                         {"Chara07", Kind::Bool},
                                         {"Chara08", Kind::Bool},
                                         {"Chara09", Kind::Bool}}};
// The limits are inclusive: the counter is raised before it is compared, so entry 10000 passes and
// entry 10001 stops the parse.
constexpr size_t kMaxScores = 10000;
constexpr size_t kMaxSkins = 1000;
constexpr size_t kMaxSkinId = 64;

// The parser calls these methods as it meets each token, and a false return stops it at once.
// where_ holds the level the token belongs to and current_ the root field being read, so one
// callback can accept a value in one place and refuse it in another.
class RecordShape : public nlohmann::json_sax<json> {
 public:
  std::string error;
  bool complete() const { return done_ && error.empty(); }

  bool null() override { return fail("null is not a value of the record"); }
  bool boolean(bool) override {
    if (where_ == Where::Root && field().kind == Kind::Bool) return value_done();
    if (where_ == Where::Skin && skin_key_ == 1) return skin_value();
    return fail_field();
  }
  // nlohmann's parser reports only negative whole numbers here and the rest to number_unsigned, so
  // -2147483649 is refused here and 2147483648 there.
  bool number_integer(number_integer_t v) override { return integer(v >= INT32_MIN && v <= INT32_MAX); }
  bool number_unsigned(number_unsigned_t v) override {
    return integer(v <= static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max()));
  }
  // 1.0 and 1e3 arrive here too, as do whole numbers too large for 64 bits, so they are refused
  // even where an integer is expected.
  bool number_float(number_float_t, const string_t&) override { return fail_field(); }
  bool string(string_t& s) override {
    if (where_ == Where::Skin && skin_key_ == 0) {
      if (s.size() > kMaxSkinId) return fail("a skin ID is too long");
      return skin_value();
    }
    return fail_field();
  }
  bool binary(binary_t&) override { return fail_field(); }
  bool start_object(std::size_t) override {
    if (where_ == Where::Start) {
      where_ = Where::Root;
      return true;
    }
    if (where_ == Where::Skins) {
      if (++count_ > kMaxSkins) return fail("\"SkinOpenList\" has too many entries");
      where_ = Where::Skin;
      skin_seen_ = 0;
      return true;
    }
    return fail_field();
  }
  bool key(string_t& k) override {
    if (where_ == Where::Root) {
      for (size_t i = 0; i < kFields.size(); ++i)
        if (k == kFields[i].name) {
          if (seen_ & (1u << i)) return fail("\"" + k + "\" appears twice");
          current_ = i;
          return true;
        }
      return fail("unknown field \"" + k + "\"");
    }
    // Inside a skin entry: "ID" and "IsUnlock", once each.
    skin_key_ = k == "ID" ? 0 : k == "IsUnlock" ? 1 : -1;
    // An unknown key, or one whose bit is already set, ends the check. The bit is set later by
    // skin_value, once the value has proved to be of the right type.
    if (skin_key_ < 0 || (skin_seen_ & (1 << skin_key_))) return fail_skin();
    return true;
  }
  bool end_object() override {
    if (where_ == Where::Skin) {
      // 3 is both bits, 1 for "ID" and 2 for "IsUnlock", so an empty entry or one with a single
      // key is refused.
      if (skin_seen_ != 3) return fail_skin();
      where_ = Where::Skins;
      return true;
    }
    // With 17 fields the full mask is (1 << 17) - 1 = 131071. On a mismatch the loop names the
    // first missing field in table order, so {} reports "SongScoreList".
    if (seen_ != (1u << kFields.size()) - 1) {
      for (size_t i = 0; i < kFields.size(); ++i)
        if (!(seen_ & (1u << i))) return fail(std::string("\"") + kFields[i].name + "\" is missing");
    }
    where_ = Where::End;
    done_ = true;
    return true;
  }
  bool start_array(std::size_t) override {
    if (where_ != Where::Root) return fail_field();
    if (field().kind == Kind::Scores) where_ = Where::Scores;
    else if (field().kind == Kind::Skins) where_ = Where::Skins;
    else return fail_field();
    // Both arrays share this counter, which works because neither can open inside the other.
    count_ = 0;
    return true;
  }
  // Arrays open only from the root, so that is the level to return to. current_ still names the
  // array's field because keys inside skin entries leave it alone. An empty array counts as
  // present.
  bool end_array() override {
    where_ = Where::Root;
    return value_done();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return fail("the record is not JSON");
  }

 private:
  enum class Where { Start, Root, Scores, Skins, Skin, End };
  const Field& field() const { return kFields[current_]; }
  bool integer(bool fits) {
    if (where_ == Where::Scores) {
      if (!fits) return fail("\"SongScoreList\" must hold 32-bit whole numbers");
      if (++count_ > kMaxScores) return fail("\"SongScoreList\" has too many entries");
      return true;
    }
    if (where_ == Where::Root && field().kind == Kind::Int) {
      if (!fits) return fail(std::string("\"") + field().name + "\" must be a 32-bit whole number");
      return value_done();
    }
    return fail_field();
  }
  bool value_done() {
    seen_ |= 1u << current_;
    return true;
  }
  bool skin_value() {
    skin_seen_ |= 1 << skin_key_;
    return true;
  }
  bool fail_skin() { return fail("\"SkinOpenList\" entries must be {\"ID\": text, \"IsUnlock\": true or false}"); }
  bool fail_field() {
    // This test comes before field() is used: current_ starts at 0, so a top-level [] would
    // otherwise be blamed on "SongScoreList".
    if (where_ == Where::Start) return fail("the record must be a JSON object");
    if (where_ == Where::Scores) return fail("\"SongScoreList\" must hold 32-bit whole numbers");
    if (where_ == Where::Skins || where_ == Where::Skin) return fail_skin();
    const char* what = field().kind == Kind::Bool ? "true or false"
                       : field().kind == Kind::Int ? "a 32-bit whole number"
                                                   : "an array";
    return fail(std::string("\"") + field().name + "\" must be " + what);
  }
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }

  Where where_ = Where::Start;
  size_t current_ = 0;
  uint32_t seen_ = 0;
  size_t count_ = 0;
  int skin_key_ = -1;
  int skin_seen_ = 0;
  bool done_ = false;
};

}  // namespace

// An empty result means the record passed. Text after the closing brace reaches parse_error when
// done_ is already set, which is why complete() also asks for an empty error.
std::string check_user_record_text(const std::string& text) {
  RecordShape shape;
  json::sax_parse(text, &shape, json::input_format_t::json, /*strict=*/true);
  if (shape.complete()) return {};
  return shape.error.empty() ? "the record is not JSON" : shape.error;
}

}  // namespace cadence::backend
