// What the story core asks of the staging (actors on stage, story audio), which is built beside it. Until the
// staging fills these in, a story has no actors: no one is lit or dimmed, no exiting actor is waited for, and
// beeps and voices play through nothing at full volume.
#pragma once

#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/resources.h"

namespace cadence::story {

struct StagingSeam {
  // The actor manager's list of actors still leaving the stage (the change-conversation node waits for it).
  std::function<int()> exiting_actor_count;
  // Lights the speaking actor, if on stage, dimming the others / bringing it to the front as asked.
  std::function<void(const std::string& actor, bool darken_others, bool bring_to_front)> light_speaker;
  // The story audio manager's Play_Talking_Beep, once per printed character.
  std::function<void(const Resource<AudioClip>& beep)> play_talking_beep;
  // The story audio manager's voice level.
  std::function<float()> voice_volume;
  // The story audio manager's voice and music sources, paused and resumed by the story pause.
  std::function<void(bool paused)> pause_voice;
  std::function<void(bool paused)> pause_music;

  static StagingSeam& get() {
    static StagingSeam seam;
    return seam;
  }
};

}  // namespace cadence::story
