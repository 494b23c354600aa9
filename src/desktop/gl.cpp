/*
 * Fills the function table from the current context by looking each name up through SDL, then
 * judges success by whether a message was left in the error string.
 */
#include "desktop/gl.h"

#include <SDL.h>

#include <string>

namespace cadence::desktop {

bool Gl::load(bool es_context, std::string* error) {
  es = es_context;
  // Only the first missing name is kept; the lookups after it still run.
  auto get = [&](const char* name) -> void* {
    void* p = SDL_GL_GetProcAddress(name);
    if (!p && error && error->empty()) *error = std::string("no OpenGL function ") + name;
    return p;
  };
#define CADENCE_GL_LOAD(type, name) name = reinterpret_cast<type>(get("gl" #name));
  CADENCE_GL_FUNCTIONS(CADENCE_GL_LOAD)
#undef CADENCE_GL_LOAD
  if (!es) {
    GenVertexArrays = reinterpret_cast<decltype(GenVertexArrays)>(get("glGenVertexArrays"));
    BindVertexArray = reinterpret_cast<decltype(BindVertexArray)>(get("glBindVertexArray"));
  }
  return !error || error->empty();
}

}  // namespace cadence::desktop
