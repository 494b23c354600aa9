/*
 * Turns a draw list into a picture through one streaming vertex batch shared by sprites, flat
 * quads and text. draw() sends quads and text runs to push_quad(), which gathers vertices until
 * the texture or clip changes and then lets flush() issue them in order. Filters bounce the
 * picture between two off-screen targets, and present() copies the result to the window unless
 * draw() already put it there. finished_ carries that outcome from draw() to present() and
 * read_rgb(). init() must succeed before the first draw, and the GL context must be current for
 * the calls that draw or read.
 */
#include "desktop/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "desktop/screen_space.h"
#include "engine/engine.h"
#include "engine/render/material.h"

namespace cadence::desktop {

namespace {

// One source for both kinds of context: GLSL ES 1.00 words, renamed for GLSL 3.30 core.
const char* kVertex = R"(
#if __VERSION__ >= 130
#define attribute in
#define varying out
#endif
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_screen;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Core GLSL 3.30 has no texture2D and no gl_FragColor, so both names are mapped here and an output
// is declared. The other branch serves version 100, where a fragment shader has no default float
// precision and does not compile without one.
const char* kFragmentHead = R"(
#if __VERSION__ >= 130
#define varying in
#define texture2D texture
out vec4 frag_color;
#define gl_FragColor frag_color
#else
precision mediump float;
#endif
varying vec2 v_uv;
varying vec4 v_color;
uniform sampler2D u_texture;
)";

// The vertex colour multiplies the texel, so a white texel yields the plain colour; flat quads
// therefore share this program by using the 1×1 white texture.
const char* kSpriteFragment = R"(
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }
)";

// Alpha is forced to 1, so the alpha stored in the off-screen picture does not reach the window.
const char* kCopyFragment = R"(
void main() { gl_FragColor = vec4(texture2D(u_texture, v_uv).rgb, 1.0); }
)";

// "Custom/Grayscale": each pixel towards its luminance by _Grayscale (0 leaves the colours, 1 is fully grey).
const char* kGrayFragment = R"(
uniform float u_amount;
void main() {
  vec3 c = texture2D(u_texture, v_uv).rgb;
  float luminance = dot(c, vec3(0.299, 0.587, 0.114));
  gl_FragColor = vec4(mix(c, vec3(luminance), clamp(u_amount, 0.0, 1.0)), 1.0);
}
)";

}  // namespace

// The names are freed through gl_, so the context that made them must still exist and be current.
// The zero checks let a renderer whose init() stopped halfway be destroyed too.
Renderer::~Renderer() {
  flush();
  for (auto& [k, t] : images_) gl_.DeleteTextures(1, &t.id);
  for (auto& [k, t] : texts_) gl_.DeleteTextures(1, &t.id);
  for (auto& t : targets_) {
    if (t.fbo) gl_.DeleteFramebuffers(1, &t.fbo);
    if (t.texture) gl_.DeleteTextures(1, &t.texture);
  }
  if (white_) gl_.DeleteTextures(1, &white_);
  if (vbo_) gl_.DeleteBuffers(1, &vbo_);
  for (GLuint p : {sprite_program_, gray_program_, copy_program_})
    if (p) gl_.DeleteProgram(p);
}

// Returns a linked program, or 0 with the compiler's or linker's log in error. The fragment shader
// is tried only after the vertex shader compiled, so error holds the first failure.
GLuint Renderer::compile(const char* vertex, const char* fragment, std::string* error) {
  const char* version = gl_.es ? "#version 100\n" : "#version 330 core\n";
  auto shader = [&](GLenum kind, std::initializer_list<const char*> parts) -> GLuint {
    GLuint s = gl_.CreateShader(kind);
    // GLSL wants the version line ahead of everything else, so it goes in as the first string and
    // the shared source follows unchanged.
    std::vector<const char*> src{version};
    src.insert(src.end(), parts.begin(), parts.end());
    gl_.ShaderSource(s, static_cast<GLsizei>(src.size()), src.data(), nullptr);
    gl_.CompileShader(s);
    GLint ok = 0;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
      if (error) *error = std::string("shader does not compile: ") + log;
      gl_.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint vs = shader(GL_VERTEX_SHADER, {vertex});
  GLuint fs = vs ? shader(GL_FRAGMENT_SHADER, {kFragmentHead, fragment}) : 0;
  if (!fs) {
    if (vs) gl_.DeleteShader(vs);
    return 0;
  }
  GLuint p = gl_.CreateProgram();
  gl_.AttachShader(p, vs);
  gl_.AttachShader(p, fs);
  // Locations take effect at link time, so they are bound before it. With the same three numbers
  // in each program, the one vertex layout set up in init() serves them all.
  gl_.BindAttribLocation(p, 0, "a_pos");
  gl_.BindAttribLocation(p, 1, "a_uv");
  gl_.BindAttribLocation(p, 2, "a_color");
  gl_.LinkProgram(p);
  // The linked program keeps what it needs; deleting the shader objects here means that deleting
  // the program later leaves nothing behind.
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = 0;
  gl_.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shaders do not link: ") + log;
    gl_.DeleteProgram(p);
    return 0;
  }
  // Uniform1i writes to the program in use, hence UseProgram first. The sampler stays on texture
  // unit 0, the unit the rest of the renderer binds to.
  gl_.UseProgram(p);
  gl_.Uniform1i(gl_.GetUniformLocation(p, "u_texture"), 0);
  return p;
}

bool Renderer::init(std::string* error) {
  sprite_program_ = compile(kVertex, kSpriteFragment, error);
  // Each compile runs only if the one before succeeded, so testing the last program covers all
  // three.
  gray_program_ = sprite_program_ ? compile(kVertex, kGrayFragment, error) : 0;
  copy_program_ = gray_program_ ? compile(kVertex, kCopyFragment, error) : 0;
  if (!copy_program_) return false;
  sprite_screen_ = gl_.GetUniformLocation(sprite_program_, "u_screen");
  gray_screen_ = gl_.GetUniformLocation(gray_program_, "u_screen");
  gray_amount_ = gl_.GetUniformLocation(gray_program_, "u_amount");
  copy_screen_ = gl_.GetUniformLocation(copy_program_, "u_screen");
  // A core profile context draws nothing without a vertex array object. Where the entry point is
  // absent, the attribute state belongs to the context itself.
  if (gl_.GenVertexArrays) {
    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
  }
  gl_.GenBuffers(1, &vbo_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl_.EnableVertexAttribArray(0);
  gl_.EnableVertexAttribArray(1);
  gl_.EnableVertexAttribArray(2);
  // The pointers refer to the buffer bound at this moment. Both stay bound from here on, so
  // flush() and fullscreen() just replace the buffer's data and draw.
  gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  uint8_t white[4] = {255, 255, 255, 255};
  white_ = upload(white, 1, 1, false);
  return true;
}

// Leaves the new texture bound to the current unit. That does not disturb a waiting batch, because
// flush() binds its own texture again before drawing.
GLuint Renderer::upload(void* rgba, int width, int height, bool smooth, bool mipmapped) {
  GLuint id = 0;
  gl_.GenTextures(1, &id);
  gl_.BindTexture(GL_TEXTURE_2D, id);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // OpenGL ES 2 cannot mipmap pictures whose sides are not powers of two, and sheets seldom are: there the pictures
  // are only filtered linearly.
  const bool mipmaps = mipmapped && smooth && !gl_.es;
  // GL's default minifying filter expects mipmaps, and a texture without them would count as
  // incomplete, so a filter is set in either case.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : smooth ? GL_LINEAR : GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mipmaps) gl_.GenerateMipmap(GL_TEXTURE_2D);
  return id;
}

// Keeps the two targets at the frame's size and returns early while it is unchanged. On a new size
// the frame buffer objects are kept and their textures replaced. It leaves the last target bound,
// so draw() binds its own destination afterwards.
void Renderer::ensure_targets(int width, int height) {
  if (width == target_w_ && height == target_h_ && targets_[0].fbo) return;
  for (auto& t : targets_) {
    if (!t.fbo) gl_.GenFramebuffers(1, &t.fbo);
    if (t.texture) gl_.DeleteTextures(1, &t.texture);
    t.texture = upload(nullptr, width, height, false);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      engine().log().error("the off-screen picture cannot be drawn into (frame buffer incomplete)");
  }
  target_w_ = width;
  target_h_ = height;
}

// Without a clip the test is switched off, which also undoes the clip of the batch before.
void Renderer::set_scissor(const std::optional<Rect>& clip) {
  if (!clip) {
    gl_.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl_.Enable(GL_SCISSOR_TEST);
  // Edges are rounded outwards so that partly covered pixels are kept: x 10.4 with width 5.2 runs
  // from 10 to 16, a width of 6. The size is held at zero or more because GL rejects a negative
  // one and would keep the old scissor, while an empty clip should hide everything.
  int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
  int x1 = static_cast<int>(std::ceil(clip->x + clip->width)), y1 = static_cast<int>(std::ceil(clip->y + clip->height));
  gl_.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Draws the waiting vertices with whatever program, frame buffer and viewport are bound. Callers
// must therefore flush before changing any of these, or queued quads land in the wrong place.
void Renderer::flush() {
  if (batch_.empty()) return;
  gl_.BindTexture(GL_TEXTURE_2D, batch_texture_);
  set_scissor(batch_clip_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
                 GL_STREAM_DRAW);
  gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  batch_.clear();
}

void Renderer::push_quad(const Vec2 corners[4], const Vec2 uv[4], Color c, GLuint texture,
                         const std::optional<Rect>& clip) {
  // Quads merge only with direct neighbours, which keeps the painting order: textures A, A, B, A
  // make three draws, not two. The flush must come before the two fields below are overwritten, as
  // it still needs the old texture and clip.
  if (!batch_.empty() && (texture != batch_texture_ || clip != batch_clip_)) flush();
  batch_texture_ = texture;
  batch_clip_ = clip;
  auto vertex = [&](int i) { return Vertex{corners[i].x, corners[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a}; };
  // Corners run round the quad, so 0-1-2 and 0-2-3 are its two triangles, six vertices in all.
  for (int i : {0, 1, 2, 0, 2, 3}) batch_.push_back(vertex(i));
}

// Returns the cached texture, loading it on first use, or null when the file cannot be read.
// Failures are remembered as well, so a bad file costs one read and one warning instead of one per
// frame. The pointer stays valid as the map grows, since std::map does not move its elements.
const Renderer::Texture* Renderer::image(const std::string& file) {
  if (auto it = images_.find(file); it != images_.end()) return &it->second;
  if (failed_images_.count(file)) return nullptr;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  // On a little-endian machine this format lies in memory as the bytes R, G, B, A, which is the
  // order upload() hands to GL.
  SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (!rgba) {
    engine().log().warning("cannot read the sprite image " + file + ": " + IMG_GetError() + "; drawn flat");
    failed_images_.insert(file);
    return nullptr;
  }
  Texture t;
  SDL_LockSurface(rgba);
  // Rows are packed for the upload, as a surface may pad them.
  std::vector<uint8_t> packed(static_cast<size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, rgba->w * 4,
                packed.data() + static_cast<size_t>(y) * rgba->w * 4);
  SDL_UnlockSurface(rgba);
  // Sprites drawn smaller than their pictures (a phone-sized sheet on a 768-line screen) read from the mipmaps, so
  // their thin outlines stay whole instead of breaking into stray pixels; the sheets' gutters keep the first few
  // levels from mixing neighbouring frames.
  t.id = upload(packed.data(), rgba->w, rgba->h, true, true);
  t.width = rgba->w;
  t.height = rgba->h;
  SDL_FreeSurface(rgba);
  return &images_.emplace(file, t).first->second;
}

// Draws within the overlap of the quad's own clip and the extra one; with only one of them set,
// that one applies. A quad without a sprite, or whose image cannot be read, is filled with its
// colour.
void Renderer::quad(const DrawQuad& q, const std::optional<Rect>& extra_clip) {
  std::optional<Rect> clip = q.clip;
  if (extra_clip) clip = clip ? clip->intersect(*extra_clip) : *extra_clip;
  const Texture* tex = q.sprite && !q.sprite->image.empty() ? image(q.sprite->image) : nullptr;
  if (!tex) {
    push_quad(q.corners, q.uv, q.color, white_, clip);
    return;
  }
  // The sprite's own rectangle inside its image (all of it when unset), then the rows stored top down.
  const Vec4& r = q.sprite->rect;
  // A width or height of zero means the whole image. For a 256×128 image and the rectangle (64,
  // 32, 64, 32), uv (0.5, 0.5) gives u = (64 + 32) / 256 = 0.375 and v = (32 + 16) / 128 = 0.375,
  // which texture_v turns into 0.625.
  float rx = r.x, ry = r.y, rw = r.z > 0 ? r.z : static_cast<float>(tex->width), rh = r.w > 0 ? r.w : static_cast<float>(tex->height);
  Vec2 uv[4];
  for (int i = 0; i < 4; ++i)
    uv[i] = {(rx + q.uv[i].x * rw) / static_cast<float>(tex->width),
             texture_v((ry + q.uv[i].y * rh) / static_cast<float>(tex->height))};
  push_quad(q.corners, uv, q.color, tex->id, clip);
}

// Returns the picture of one piece of text in one face and size, or null when the font does not
// open or the text does not render. Each use stamps the entry with the current frame, which
// drop_unused_texts() relies on.
const Renderer::Texture* Renderer::text_texture(const FontFace& face, int px, std::string_view text) {
  auto key = std::make_tuple(face.file, face.index, face.synthetic, px, std::string(text));
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.used = frame_;
    return &it->second;
  }
  TTF_Font* font = fonts_.open_face(face, px, text);
  if (!font) return nullptr;
  // Glyphs are drawn white and tinted by the vertex colour, so one texture serves every colour and
  // colour is not in the key. The key's own string is passed because a string_view need not end in
  // a null byte, which SDL_ttf requires.
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, std::get<4>(key).c_str(), SDL_Color{255, 255, 255, 255});
  SDL_Surface* rgba = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  if (glyphs) SDL_FreeSurface(glyphs);
  if (!rgba) return nullptr;
  std::vector<uint8_t> packed(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, rgba->w * 4,
                packed.data() + static_cast<size_t>(y) * rgba->w * 4);
  SDL_UnlockSurface(rgba);
  Texture tex;
  tex.id = upload(packed.data(), rgba->w, rgba->h, true);
  tex.width = rgba->w;
  tex.height = rgba->h;
  tex.used = frame_;
  SDL_FreeSurface(rgba);
  return &texts_.emplace(std::move(key), tex).first->second;
}

// Sets the pieces of a run side by side, each in the face chosen for it, moving left by each
// texture's width. Positions are rounded to whole pixels so that texels and screen pixels line up
// and the glyphs stay sharp.
void Renderer::text(const TextRun& t) {
  int px = std::max(1, static_cast<int>(std::lround(t.size)));
  const auto pieces = fonts_.pieces(t.font, t.text, t.bold, t.italic);
  float left = std::round(t.top_left.x), baseline = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Texture* tex = text_texture(pieces[i].face, px, pieces[i].text);
    // The font is needed again for its ascent, which the cached texture does not hold.
    TTF_Font* font = fonts_.open_face(pieces[i].face, px, pieces[i].text);
    if (!tex || !font) continue;
    float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
    float ascent = static_cast<float>(TTF_FontAscent(font));
    // The first face's glyphs sit in the middle of the line box, which the layout may have made taller or
    // shorter; the pieces another face draws share its baseline.
    if (i == 0) baseline = t.top_left.y - (t.line_height - h) * 0.5f - ascent;
    float bottom = std::round(baseline + ascent - h);
    const Vec2 corners[4] = {{left, bottom}, {left + w, bottom}, {left + w, bottom + h}, {left, bottom + h}};
    const Vec2 uv[4] = {{0, texture_v(0)}, {1, texture_v(0)}, {1, texture_v(1)}, {0, texture_v(1)}};
    push_quad(corners, uv, t.color, tex->id, t.clip);
    left += w;
  }
}

// Runs one program over the whole of source, into a target or, with null, into the window's frame
// buffer. Source and destination must differ, since GL leaves reading a texture while drawing into
// it undefined.
void Renderer::fullscreen(GLuint program, GLuint source, Target* into, int width, int height) {
  // The vertex buffer is shared and overwritten below, and waiting quads belong to the frame
  // buffer still bound here.
  flush();
  gl_.BindFramebuffer(GL_FRAMEBUFFER, into ? into->fbo : 0);
  gl_.Viewport(0, 0, width, height);
  gl_.Disable(GL_SCISSOR_TEST);
  // The pass replaces the destination's pixels, so blending stays off; draw() turns it on again
  // for the next frame.
  gl_.Disable(GL_BLEND);
  gl_.UseProgram(program);
  GLint screen = program == gray_program_ ? gray_screen_ : program == copy_program_ ? copy_screen_ : sprite_screen_;
  gl_.Uniform2f(screen, static_cast<float>(width), static_cast<float>(height));
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The v coordinates are not flipped here, unlike those of sprites: a picture drawn by GL already
  // has its bottom row first.
  const Vertex v[6] = {{0, 0, 0, 0, 1, 1, 1, 1}, {w, 0, 1, 0, 1, 1, 1, 1}, {w, h, 1, 1, 1, 1, 1, 1},
                       {0, 0, 0, 0, 1, 1, 1, 1}, {w, h, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 1}};
  gl_.BindTexture(GL_TEXTURE_2D, source);
  gl_.BufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
}

void Renderer::drop_unused_texts() {
  // Texts change every frame (the score, the timer); those not drawn for a few seconds give their texture back.
  constexpr uint64_t keep_frames = 300;
  for (auto it = texts_.begin(); it != texts_.end();) {
    // A text last drawn in frame 10 survives frame 310 and goes in frame 311. draw() calls this
    // after the last flush, so no waiting batch refers to a deleted texture.
    if (frame_ - it->second.used > keep_frames) {
      gl_.DeleteTextures(1, &it->second.id);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {
// Whether a filter leaves the picture as it is (grey at 0), so its pass can be left out.
bool changes_nothing(const Material& m) {
  // The name is tested first, so the amount is read only from a material that has this shader.
  return m.shader_name() == "Custom/Grayscale" && m.get_float("_Grayscale") <= 0;
}
}  // namespace

void Renderer::draw(const DrawList& list, int width, int height, bool to_window) {
  ++frame_;
  ensure_targets(width, height);
  frame_w_ = width;
  frame_h_ = height;
  bool filtered = false;
  // A filter with an unknown shader counts as a change here, so the frame goes off-screen even
  // though the filter is skipped later; present() then copies it.
  for (const auto& f : list.filters) filtered = filtered || !changes_nothing(*f);
  const bool direct = to_window && !filtered;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : targets_[0].fbo);
  gl_.Viewport(0, 0, width, height);
  gl_.Disable(GL_SCISSOR_TEST);
  // The first camera usually clears the whole screen itself; otherwise old frames would show through.
  bool cleared = !list.passes.empty() && list.passes.front().clear_screen_first;
  if (!cleared) {
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  gl_.Enable(GL_BLEND);
  // Alpha has its own factors so that an opaque destination stays opaque: drawing alpha 0.5 over 1
  // gives 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.UseProgram(sprite_program_);
  gl_.Uniform2f(sprite_screen_, static_cast<float>(width), static_cast<float>(height));

  for (const CameraPass& pass : list.passes) {
    // Quads of the previous camera must be drawn before this one clears, or they would appear on
    // top of its background.
    flush();
    if (pass.clear_screen_first) {
      gl_.Disable(GL_SCISSOR_TEST);
      gl_.ClearColor(pass.screen_clear_color.r, pass.screen_clear_color.g, pass.screen_clear_color.b, 1);
      gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    if (pass.clear == CameraClear::SolidColor || pass.clear == CameraClear::Skybox) {
      // Clearing obeys the scissor test, so the background fills just this camera's viewport and
      // leaves the other cameras' areas alone.
      set_scissor(pass.viewport);
      gl_.ClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
      gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    for (uint32_t i = 0; i < pass.quad_count; ++i) quad(list.quads[pass.first_quad + i], pass.viewport);
  }
  // Quads and texts are taken in item order, as later items cover earlier ones. No camera viewport
  // applies here; each item has just its own clip.
  for (const CanvasLayer& layer : list.canvases)
    for (uint32_t i = 0; i < layer.item_count; ++i) {
      const DrawItem& item = list.items[layer.first_item + i];
      if (item.kind == DrawItem::Kind::Quad) quad(list.quads[item.index], std::nullopt);
      else text(list.texts[item.index]);
    }
  flush();

  finished_ = direct ? -1 : 0;
  if (direct) {
    drop_unused_texts();
    return;
  }
  for (const auto& filter : list.filters) {
    if (changes_nothing(*filter)) continue;
    if (filter->shader_name() != "Custom/Grayscale") {
      if (unknown_filters_.insert(filter->shader_name()).second)
        engine().log().warning("no drawing for the image filter " + filter->shader_name() + "; left out");
      continue;
    }
    // The amount goes to the program in use, so the program is selected before fullscreen()
    // selects it again.
    gl_.UseProgram(gray_program_);
    gl_.Uniform1f(gray_amount_, filter->get_float("_Grayscale"));
    // Each pass reads the finished target and writes the other, then the roles swap: two grey
    // filters go from 0 to 1 and back to 0.
    fullscreen(gray_program_, targets_[finished_].texture, &targets_[1 - finished_], width, height);
    finished_ = 1 - finished_;
  }
  drop_unused_texts();
}

// Does nothing when draw() went straight to the window, or before a first frame exists.
void Renderer::present(int window_width, int window_height) {
  if (finished_ < 0 || !targets_[finished_].texture) return;
  fullscreen(copy_program_, targets_[finished_].texture, nullptr, window_width, window_height);
}

std::vector<uint8_t> Renderer::read_rgb(int& width, int& height) {
  width = frame_w_;
  height = frame_h_;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4), rgb(static_cast<size_t>(width) * height * 3);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, finished_ < 0 ? 0 : targets_[finished_].fbo);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // RGBA bytes are the combination that OpenGL ES 2 guarantees for reading, so alpha is read too
  // and dropped below.
  gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // GL returns the bottom row first; in a picture 4 rows high, row 0 goes to row 3 of the
      // result.
      uint8_t* to = &rgb[(static_cast<size_t>(image_row(y, height)) * width + x) * 3];
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  return rgb;
}

}  // namespace cadence::desktop
