// Save records that exercise the save file: unicode and control characters, empty members,
// a large log and long lists, and floats at the edges of their range.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "formats/save_file.h"

namespace cadence::formats::testing {

// Builds three records in a fixed order: one with varied text and numbers, one with nothing in it,
// and one that is large. The tests lean on this order and on the values: they drop the last record
// to get a small file, and search for texts and byte patterns that come from the first. A change
// here can therefore break tests that name no fixture value openly.
inline std::vector<SaveFile> fixture_saves() {
  SaveFile story;
  story.current_scene = "Chapter1";
  story.current_conv = "Conversations/Chapter1/Intro";
  story.current_conv_node = 7;
  std::int64_t ticks = 0;
  parse_save_ticks("2024-02-29T21:45:03.1234567", ticks);
  story.time_saved = {ticks, DateTimeKind::Local};
  story.time_played = 5400.25f;
  story.log_text = "Mina: 안녕하세요! 😀\n\"Quotes\", back\\slash\ttab\r\n";
  // The empty string is a valid key and must survive like the others.
  story.log_categories = {{"Default", story.log_text}, {"Mina", "안녕하세요! 😀"}, {"", "empty key"}};
  story.flipped_actors = {"Mina"};
  story.remaining_conversations = {"Conversations/Chapter1/Intro", "Conversations/Chapter1/Park"};
  story.Nodes_to_Execute_on_Load = {"Cadence.SetBackground;;;;Conversations/Chapter1/Intro/Background;;;;2",
                                    "Conversations/Chapter1/Intro/Music"};
  // The edges of float: 1e-45f rounds to the smallest value above zero, and infinity has no number
  // form in JSON.
  story.saved_numbered_stats = {{"affection", 0.1f},       {"zero", -0.0f},
                                {"tiny", 1e-45f},          {"max", std::numeric_limits<float>::max()},
                                {"low", -std::numeric_limits<float>::max()}, {"inf", std::numeric_limits<float>::infinity()}};
  story.saved_boolean_stats = {{"met_mina", true}, {"lost", false}};
  story.saved_string_stats = {{"player_name", "Jae-won"}, {"blank", ""}};
  story.saved_items = {"Umbrella", "우산"};

  SaveFile empty;  // every member empty
  empty.time_saved = {0, DateTimeKind::Unspecified};

  SaveFile large;
  large.current_scene = "Chapter9";
  large.time_saved = {save_time_max_ticks, DateTimeKind::Utc};
  for (int i = 0; i < 20000; ++i) large.log_text += "Line " + std::to_string(i) + ": 긴 대화 로그.\n";
  large.log_categories = {{"Default", large.log_text}};
  for (int i = 0; i < 1500; ++i) large.saved_items.push_back("item " + std::to_string(i));
  // Halves are exact in binary, so these run from 0 to 149.5 without rounding.
  for (int i = 0; i < 300; ++i) large.saved_numbered_stats.emplace_back("stat " + std::to_string(i), i * 0.5f);
  // 257 entries are more than one byte can count.
  for (int i = 0; i < 257; ++i) large.remaining_conversations.push_back("Conversations/C" + std::to_string(i));
  return {story, empty, large};
}

}  // namespace cadence::formats::testing
