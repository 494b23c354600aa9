// The one place where the engine's picture meets SDL's: the engine (and OpenGL) count screen pixels from the
// lower-left corner with y going up; SDL's window events, surfaces and PNG files count rows from the top down.
#pragma once

#include "engine/math.h"

namespace cadence::desktop {

// A window position from SDL (pixels from the top-left corner) in engine screen space.
inline Vec2 sdl_to_engine(float x, float y, int screen_height) { return {x, static_cast<float>(screen_height) - y}; }
// An engine screen position as SDL counts it.
inline Vec2 engine_to_sdl(Vec2 p, int screen_height) { return {p.x, static_cast<float>(screen_height) - p.y}; }
// The row of a top-down image (a surface, a PNG) that holds engine row `y` of a picture `height` rows high.
inline int image_row(int y, int height) { return height - 1 - y; }
// Surfaces are uploaded to textures as they are, top row first, so a bottom-up texture coordinate v reads at 1 - v.
inline float texture_v(float v) { return 1 - v; }

}  // namespace cadence::desktop
