#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/text_measure.h"

namespace cadence {

namespace {

Color tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The tint of the nearest widget at or above an element when that widget is switched off; white otherwise.
Color disabled_tint_of(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (const auto* s = p->get_component<Selectable>()) return s->interactable ? Color{1, 1, 1, 1} : s->disabled_tint;
  return {1, 1, 1, 1};
}

DrawQuad rect_quad(Rect r, Rect uv, Color color, const Sprite* sprite, const CanvasVisit& v) {
  DrawQuad q;
  q.corners[0] = {r.x, r.y};
  q.corners[1] = {r.x + r.width, r.y};
  q.corners[2] = {r.x + r.width, r.y + r.height};
  q.corners[3] = {r.x, r.y + r.height};
  q.uv[0] = {uv.x, uv.y};
  q.uv[1] = {uv.x + uv.width, uv.y};
  q.uv[2] = {uv.x + uv.width, uv.y + uv.height};
  q.uv[3] = {uv.x, uv.y + uv.height};
  q.color = color;
  q.sprite = sprite;
  q.clip = v.clip;
  q.source = &v.object;
  return q;
}

// Whether the quad lies wholly to one side of the viewport (a level's obstacles wait far off screen).
bool outside(const DrawQuad& q, const Rect& view) {
  float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
  for (const Vec2& c : q.corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return x1 < view.x || x0 > view.x + view.width || y1 < view.y || y0 > view.y + view.height;
}

class Builder {
 public:
  explicit Builder(DrawList& out) : out_(out) {}

  void world(const Camera& cam) {
    CameraPass pass;
    pass.camera = &cam;
    pass.viewport = cam.pixel_rect();
    pass.clear_screen_first = cam.clear_screen_first;
    pass.screen_clear_color = cam.screen_clear_color;
    pass.clear = cam.clear_flags;
    pass.background = cam.background_color;
    pass.view = cam.view_matrix();
    pass.projection = cam.projection_matrix();
    pass.first_quad = static_cast<uint32_t>(out_.quads.size());
    sorted_.clear();
    for (SpriteRenderer* r : SpriteRenderer::enabled_renderers()) {
      if (!r->is_active_and_enabled() || !r->sprite) continue;
      Vec3 corners[4];
      if (!r->world_corners(corners)) continue;
      DrawQuad q;
      float depth = 0;
      bool visible = true;
      for (int i = 0; i < 4; ++i) {
        Vec3 s = cam.world_to_screen(corners[i]);
        // A corner at or behind the near plane would fold the picture over; such sprites are not shown.
        if (!cam.orthographic && s.z <= cam.near_clip) visible = false;
        q.corners[i] = {s.x, s.y};
        depth += s.z * 0.25f;
      }
      if (!visible || outside(q, pass.viewport)) continue;
      q.color = tint(r->color, r->sprite->color);
      if (q.color.a <= 0) continue;
      q.sprite = r->sprite.get();
      q.source = &r->game_object();
      sorted_.push_back({r->sorting_order, depth, r->enable_order(), static_cast<uint32_t>(scratch_.size())});
      scratch_.push_back(q);
    }
    // Higher orders on top; within one, the farther sprite first, then the earlier one.
    std::sort(sorted_.begin(), sorted_.end(), [](const Key& a, const Key& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.enabled < b.enabled;
    });
    for (const Key& k : sorted_) out_.quads.push_back(scratch_[k.index]);
    scratch_.clear();
    pass.quad_count = static_cast<uint32_t>(out_.quads.size()) - pass.first_quad;
    out_.passes.push_back(pass);
    for (const auto& f : cam.image_filters)
      if (f) out_.filters.push_back(f);
  }

  void canvas(Canvas& c) {
    CanvasLayer layer;
    layer.sort_order = c.sort_order;
    layer.scale = c.scale_factor();
    layer.first_item = static_cast<uint32_t>(out_.items.size());
    walk_canvas(c, [this](const CanvasVisit& v) {
      for (const auto& comp : v.object.components()) {
        if (!comp->enabled()) continue;
        if (auto* image = dynamic_cast<Image*>(comp.get())) this->image(*image, v);
        else if (auto* text = dynamic_cast<Text*>(comp.get())) this->text(*text, v);
      }
    });
    layer.item_count = static_cast<uint32_t>(out_.items.size()) - layer.first_item;
    out_.canvases.push_back(layer);
  }

 private:
  struct Key {
    int order;
    float depth;
    uint64_t enabled;
    uint32_t index;
  };

  void add(const DrawQuad& q) {
    out_.items.push_back({DrawItem::Kind::Quad, static_cast<uint32_t>(out_.quads.size())});
    out_.quads.push_back(q);
  }

  void image(const Image& image, const CanvasVisit& v) {
    Color color = tint(tint(image.color, image.state_tint), disabled_tint_of(v.object));
    color.a *= v.groups.alpha;
    const Sprite* sprite = image.active_sprite() ? image.active_sprite().get() : nullptr;
    if (sprite) color = tint(color, sprite->color);
    if (color.a <= 0) return;
    Rect r = image.drawn_rect(v.frame);
    if (r.width <= 0 || r.height <= 0) return;
    if (image.type == ImageType::Sliced && sprite && sprite->size.x > 0 && sprite->size.y > 0) {
      sliced(r, *sprite, color, std::abs(v.frame.scale.x), std::abs(v.frame.scale.y), v);
      return;
    }
    if (image.type == ImageType::Tiled && sprite && sprite->size.x > 0 && sprite->size.y > 0) {
      tiled(r, *sprite, color, std::abs(v.frame.scale.x), std::abs(v.frame.scale.y), v);
      return;
    }
    Rect uv{0, 0, 1, 1};
    if (image.type == ImageType::Filled && image.fill_amount() <= 0) return;
    if (image.type == ImageType::Filled && image.fill_amount() < 1 && image.fill_method != FillMethod::Horizontal &&
        image.fill_method != FillMethod::Vertical) {
      radial(image, r, color, sprite, v);
      return;
    }
    if (image.type == ImageType::Filled &&
        (image.fill_method == FillMethod::Horizontal || image.fill_method == FillMethod::Vertical)) {
      float a = image.fill_amount();
      bool horizontal = image.fill_method == FillMethod::Horizontal;
      bool from_far_side = image.fill_origin == 1;  // right, or top
      if (horizontal) {
        float w = r.width * a;
        r = {from_far_side ? r.x + r.width - w : r.x, r.y, w, r.height};
        uv = {from_far_side ? 1 - a : 0, 0, a, 1};
      } else {
        float h = r.height * a;
        r = {r.x, from_far_side ? r.y + r.height - h : r.y, r.width, h};
        uv = {0, from_far_side ? 1 - a : 0, 1, a};
      }
    }
    // A negative scale mirrors the picture (an actor facing the other way), not only its rectangle.
    if (v.frame.scale.x < 0) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
    if (v.frame.scale.y < 0) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
    add(rect_quad(r, uv, color, sprite, v));
  }

  // The sprite at its own size, repeated from the lower-left corner; the last column and row show only the part
  // that fits. A sprite with borders keeps its corners, repeats its edges along them and its middle both ways.
  void tiled(Rect r, const Sprite& s, Color color, float sx, float sy, const CanvasVisit& v) {
    float left = s.border.x * sx, bottom = s.border.y * sy, right = s.border.z * sx, top = s.border.w * sy;
    if (left + right > r.width && left + right > 0) {
      float k = r.width / (left + right);
      left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
      float k = r.height / (bottom + top);
      bottom *= k, top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float us[4] = {0, s.border.x / s.size.x, 1 - s.border.z / s.size.x, 1};
    const float vs[4] = {0, s.border.y / s.size.y, 1 - s.border.w / s.size.y, 1};
    const float middle_w = (s.size.x - s.border.x - s.border.z) * sx, middle_h = (s.size.y - s.border.y - s.border.w) * sy;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        Rect piece{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        if (piece.width <= 0 || piece.height <= 0) continue;
        float tw = i == 1 && middle_w > 0 ? middle_w : piece.width;
        float th = j == 1 && middle_h > 0 ? middle_h : piece.height;
        tile(piece, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, tw, th, color, s, v);
      }
  }

  // Copies of the sprite's part `uv` of `tw` × `th` over `area`. Tiles too small for their area (hundreds of
  // thousands of copies) grow so at most 64 × 64 are drawn, as the picture would be a blur of them anyway.
  void tile(Rect area, Rect uv, float tw, float th, Color color, const Sprite& s, const CanvasVisit& v) {
    constexpr float max_side = 64;  // tiles along each side at most
    if (!(tw > 0) || !(th > 0)) tw = area.width, th = area.height;
    if (std::ceil(area.width / tw) * std::ceil(area.height / th) > max_side * max_side) {
      tw = std::max(tw, area.width / max_side);
      th = std::max(th, area.height / max_side);
    }
    const float columns = std::min(max_side, std::ceil(area.width / tw)), rows = std::min(max_side, std::ceil(area.height / th));
    // Counted, not stepped: far from the origin a small step could be lost to rounding.
    for (int j = 0; j < static_cast<int>(rows); ++j) {
      float y = area.y + th * static_cast<float>(j), h = std::min(th, area.y + area.height - y);
      for (int i = 0; i < static_cast<int>(columns); ++i) {
        float x = area.x + tw * static_cast<float>(i), w = std::min(tw, area.x + area.width - x);
        if (w <= 0 || h <= 0) continue;
        add(rect_quad({x, y, w, h}, {uv.x, uv.y, uv.width * w / tw, uv.height * h / th}, color, &s, v));
      }
    }
  }

  // A radial fill: the part of the rectangle swept from the start direction round its centre, edge middle or
  // corner, by the fill amount of the whole turn, half turn or quarter turn. It goes out as a fan of triangles
  // (quads with their last two corners the same) round that point.
  void radial(const Image& image, Rect r, Color color, const Sprite* sprite, const CanvasVisit& v) {
    constexpr float pi = 3.14159265358979f;
    const int origin = ((image.fill_origin % 4) + 4) % 4;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    Vec2 centre;
    float middle = 0;  // the direction halfway through a full sweep
    float span = 2 * pi;
    if (image.fill_method == FillMethod::Radial90) {
      const Vec2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
      const float inward[4] = {0.25f * pi, -0.25f * pi, -0.75f * pi, 0.75f * pi};
      centre = corners[origin];
      middle = inward[origin];
      span = 0.5f * pi;
    } else if (image.fill_method == FillMethod::Radial180) {
      const Vec2 edges[4] = {{(x0 + x1) / 2, y0}, {x0, (y0 + y1) / 2}, {(x0 + x1) / 2, y1}, {x1, (y0 + y1) / 2}};
      const float inward[4] = {0.5f * pi, 0, -0.5f * pi, pi};
      centre = edges[origin];
      middle = inward[origin];
      span = pi;
    } else {
      const float starts[4] = {-0.5f * pi, 0, 0.5f * pi, pi};  // bottom, right, top, left
      centre = {(x0 + x1) / 2, (y0 + y1) / 2};
      middle = starts[origin] + pi;
    }
    // Clockwise on screen is towards smaller angles (y is up).
    const float turn = image.fill_clockwise ? -1.f : 1.f;
    const float start = middle - turn * span / 2;
    const float sweep = span * image.fill_amount();
    // Where a ray from the centre leaves the rectangle.
    auto exit = [&](float angle) {
      Vec2 d{std::cos(angle), std::sin(angle)};
      float t = 1e30f;
      if (d.x > 1e-6f) t = std::min(t, (x1 - centre.x) / d.x);
      if (d.x < -1e-6f) t = std::min(t, (x0 - centre.x) / d.x);
      if (d.y > 1e-6f) t = std::min(t, (y1 - centre.y) / d.y);
      if (d.y < -1e-6f) t = std::min(t, (y0 - centre.y) / d.y);
      return Vec2{centre.x + d.x * t, centre.y + d.y * t};
    };
    // The outline: where the sweep starts, the rectangle's corners it passes, where it stops.
    std::vector<std::pair<float, Vec2>> rim;
    for (Vec2 c : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
      if (std::abs(c.x - centre.x) < 1e-4f && std::abs(c.y - centre.y) < 1e-4f) continue;
      float along = turn * (std::atan2(c.y - centre.y, c.x - centre.x) - start);
      along = std::fmod(along, 2 * pi);
      if (along < 0) along += 2 * pi;
      if (along > 1e-5f && along < sweep - 1e-5f) rim.push_back({along, c});
    }
    std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    rim.insert(rim.begin(), {0.f, exit(start)});
    rim.push_back({sweep, exit(start + turn * sweep)});
    auto uv_of = [&](Vec2 p) { return Vec2{(p.x - x0) / r.width, (p.y - y0) / r.height}; };
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
      DrawQuad q = rect_quad(r, {0, 0, 1, 1}, color, sprite, v);
      const Vec2 points[4] = {centre, rim[i].second, rim[i + 1].second, rim[i + 1].second};
      for (int k = 0; k < 4; ++k) {
        q.corners[k] = points[k];
        q.uv[k] = uv_of(points[k]);
      }
      add(q);
    }
  }

  // Nine pieces: the corners keep their size, the edges stretch one way and the middle both.
  void sliced(Rect r, const Sprite& s, Color color, float sx, float sy, const CanvasVisit& v) {
    float left = s.border.x * sx, bottom = s.border.y * sy, right = s.border.z * sx, top = s.border.w * sy;
    // Borders wider than the rectangle shrink in proportion, as the corners would overlap.
    if (left + right > r.width && left + right > 0) {
      float k = r.width / (left + right);
      left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
      float k = r.height / (bottom + top);
      bottom *= k, top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float us[4] = {0, s.border.x / s.size.x, 1 - s.border.z / s.size.x, 1};
    const float vs[4] = {0, s.border.y / s.size.y, 1 - s.border.w / s.size.y, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        Rect piece{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        if (piece.width <= 0 || piece.height <= 0) continue;
        add(rect_quad(piece, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, color, &s, v));
      }
  }

  void text(const Text& t, const CanvasVisit& v) {
    if (t.text.empty()) return;
    Color color = tint(tint(t.color, t.state_tint), disabled_tint_of(v.object));
    color.a *= v.groups.alpha;
    if (color.a <= 0) return;
    const RectFrame& f = v.frame;
    const Rect box = f.local;
    const int size = t.shown_font_size();
    const auto lines = t.lines(size, box.width);
    const float advance = t.line_advance(size);
    const float total = advance * static_cast<float>(lines.size());
    const int column = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(t.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    float top = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + total) * 0.5f : box.y + total;
    rich_text::StyleStack styles;  // tags opened on one line go on into the next
    // Rich runs are measured at the pixel size they are drawn at: over a long run the hinted advances of the
    // smaller size add up to less (or more) than the canvas size's scaled, and the next run would start a few
    // pixels off this one's end, a gap or an overlap before each coloured word.
    const float sx = std::abs(f.scale.x), sy = std::abs(f.scale.y);
    auto span_width = [&](const rich_text::Span& span, int span_size) {
      if (sx <= 0 || sy <= 0)
        return text_measurer().styled_width(t.font_or_default(), span_size, span.text, span.style.bold,
                                            span.style.italic);
      const int drawn = std::max(1, static_cast<int>(std::lround(static_cast<float>(span_size) * sy)));
      return text_measurer().styled_width(t.font_or_default(), drawn, span.text, span.style.bold,
                                          span.style.italic) / sx;
    };
    for (const auto& line : lines) {
      if (!line.empty()) {
        if (line.find('<') == std::string::npos && line.find(rich_text::escape_char) == std::string::npos &&
            !styles.current().bold && !styles.current().italic && !styles.current().color && !styles.current().size) {
          rich_text::StyleStack at_line = styles;
          float w = t.measure(size, line, at_line);
          float left = column == 0 ? box.x : column == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
          add_run(t, v, line, size, left, top, w, advance, color, {});
        } else {
          const std::vector<rich_text::Span> spans = rich_text::spans(line, styles);
          std::vector<float> widths;
          float w = 0;
          for (const rich_text::Span& span : spans)
            w += widths.emplace_back(span_width(span, span.style.size.value_or(size)));
          float left = column == 0 ? box.x : column == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
          for (size_t i = 0; i < spans.size(); ++i) {
            const rich_text::Span& span = spans[i];
            Color span_color = color;
            float rgba[4];
            if (span.style.color && rich_text::parse_color(*span.style.color, rgba))
              span_color = Color{rgba[0], rgba[1], rgba[2], rgba[3] * color.a};
            add_run(t, v, span.text, span.style.size.value_or(size), left, top, widths[i], advance, span_color,
                    span.style);
            left += widths[i];
          }
        }
      }
      top -= advance;
    }
  }

  void add_run(const Text& t, const CanvasVisit& v, std::string text, int size, float left, float top, float width,
               float advance, Color color, const rich_text::Style& style) {
    const RectFrame& f = v.frame;
    const float scale = std::abs(f.scale.y);
    TextRun run;
    run.text = std::move(text);
    run.font = t.font_or_default();
    run.size = static_cast<float>(size) * scale;
    run.top_left = f.to_screen({left, top});
    run.width = width * std::abs(f.scale.x);
    run.line_height = advance * scale;
    run.color = color;
    run.bold = style.bold;
    run.italic = style.italic;
    run.clip = v.clip;
    run.source = &v.object;
    out_.items.push_back({DrawItem::Kind::Text, static_cast<uint32_t>(out_.texts.size())});
    out_.texts.push_back(std::move(run));
  }

  DrawList& out_;
  // Kept between frames, so a steady frame allocates nothing for sorting its sprites.
  static inline thread_local std::vector<Key> sorted_;
  static inline thread_local std::vector<DrawQuad> scratch_;
};

}  // namespace

void DrawList::clear() {
  passes.clear();
  canvases.clear();
  quads.clear();
  texts.clear();
  items.clear();
  filters.clear();
}

void build_draw_list(DrawList& out) {
  out.clear();
  const auto& app = engine().app();
  out.screen_width = app.screen_width;
  out.screen_height = app.screen_height;
  Builder b(out);
  for (Camera* c : Camera::all())
    if (c->is_active_and_enabled()) b.world(*c);
  for (Canvas* c : Canvas::root_canvases())
    if (c->is_active_and_enabled()) b.canvas(*c);
}

}  // namespace cadence
