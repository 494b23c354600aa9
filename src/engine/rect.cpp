/*
 * Reads a rectangle through the Vec4 codec into a temporary, so `out` keeps its value when reading
 * fails.
 */
#include "engine/rect.h"

#include <nlohmann/json.hpp>

namespace cadence {

std::string FieldCodec<Rect>::read(Rect& out, const nlohmann::json& j, LoadContext& ctx) {
  Vec4 v;
  if (auto err = FieldCodec<Vec4>::read(v, j, ctx); !err.empty())
    return "expected [x, y, width, height], got " + j.dump();
  out = {v.x, v.y, v.z, v.w};
  return {};
}

}  // namespace cadence
