// The OpenGL entry points the renderer uses, loaded from the current context through SDL, so one build drives a
// desktop OpenGL 3.3 core context or an OpenGL ES 2 one (whichever the machine gives).
#pragma once

#include <SDL_opengles2.h>

#include <string>

namespace cadence::desktop {

// A table of function pointers, each named as in OpenGL but without the "gl" prefix, so
// glBindTexture is called through the member BindTexture. Every pointer starts null, and load()
// fills them with what SDL returns for the context current at that moment. A context must
// therefore be current before load() runs, and load() must run before the first call through the
// table. On some platforms the addresses belong to one context, so a new context needs a new
// load().
struct Gl {
  // Not detected here: load() copies it from its argument before any lookup, because it then
  // decides whether the vertex array functions are fetched.
  bool es = false;  // an OpenGL ES context (GLSL ES 1.00) rather than desktop 3.3 core (GLSL 3.30)
// The one list both the members and their loading are made from, so a new row declares a pointer
// and fetches it. Each row gives the pointer type and the name without its prefix:
// X(PFNGLCLEARPROC, Clear) becomes a member Clear of that type here, and in load() a lookup of
// "glClear" cast to the same type. A row must name a function that both OpenGL ES 2 and desktop
// 3.3 core have, since load() asks for the whole list in either context. The macro stays defined
// after the struct because load() expands it again.
#define CADENCE_GL_FUNCTIONS(X)                                                                                    \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                        \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                                          \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                              \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                              \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                    \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                            \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                                              \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                      \
  X(PFNGLCLEARPROC, Clear)                                                                                        \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                                              \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                        \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                        \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                                          \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                        \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                              \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                        \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                                          \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                      \
  X(PFNGLDISABLEPROC, Disable)                                                                                    \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                              \
  X(PFNGLENABLEPROC, Enable)                                                                                      \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                    \
  X(PFNGLFINISHPROC, Finish)                                                                                      \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                          \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                              \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                      \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                    \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                                            \
  X(PFNGLGETERRORPROC, GetError)                                                                                  \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                          \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                  \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                            \
  X(PFNGLGETSTRINGPROC, GetString)                                                                                \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                              \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                            \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                            \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                                              \
  X(PFNGLSCISSORPROC, Scissor)                                                                                    \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                          \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                              \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                        \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                              \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                            \
  X(PFNGLVIEWPORTPROC, Viewport)
// The semicolon is part of this macro, as the rows of the list stand side by side with no
// separator. The null start value makes a pointer that was not loaded recognisable instead of
// indeterminate.
#define CADENCE_GL_MEMBER(type, name) type name = nullptr;
  // Expands to one member declaration per row, in the order of the list; the helper macro is
  // dropped right after, so it does not leak into files that include this header.
  CADENCE_GL_FUNCTIONS(CADENCE_GL_MEMBER)
#undef CADENCE_GL_MEMBER
  // Only on desktop core contexts, which draw nothing without a vertex array object bound.
  void(GL_APIENTRYP GenVertexArrays)(GLsizei, GLuint*) = nullptr;
  // Both vertex array pointers stay null in an ES context, so code must check `es` before calling
  // them. They are kept out of the list because core OpenGL ES 2 has no vertex array objects, and
  // a lookup there could fail the whole load. Their types are spelled out by hand; GL_APIENTRYP
  // supplies the pointer star together with the platform's calling convention, which must match
  // the driver's.
  void(GL_APIENTRYP BindVertexArray)(GLuint) = nullptr;

  // Loads every entry point from the current context; false (with `error` naming the missing one) if any is absent.
  bool load(bool es_context, std::string* error);
};

}  // namespace cadence::desktop
