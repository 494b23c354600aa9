"""What every art group shares: the game's palette and line style, small SVG helpers, the sheet packer that turns
many drawings into one PNG with atlas rects, and the `.sprite.json` writer.

A group module (tools/content/art/<group>.py) has `build(out)`, where `out` is an `Output`: it draws into sheets
(`out.sheet(...)`), single pictures (`out.picture(...)`) and plain JSON files (`out.json(...)`), and everything it
writes is recorded for the manifest. A module may list further `SOURCES` (files it reads) for the manifest.

Coordinates: SVG's own, y down, in pixels of the output picture. Sprites place their pivot with y up from the
bottom, as the engine reads them, which the packer converts.
"""

import json
import os
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
CONTENT = os.path.join(ROOT, "content")
RESOURCES = os.path.join(CONTENT, "resources")
ART = os.path.join(CONTENT, "art")

# ------------------------------------------------------------------------------------------------ palette

# One palette for the whole game (content/art/STYLE.md shows it). Characters take their own colours from
# content/art/characters.json; everything else picks from here, so the stage, the menus and the story agree.
PALETTE = {
    "ink": "#1e1a2e",        # every outline and the darkest shadow
    "paper": "#fff8ec",      # highlights, panel faces, light text
    "night": "#141228",      # the deepest background
    "dusk": "#2b2550",
    "violet": "#54408c",
    "plum": "#8a4f9e",
    "rose": "#e8608c",
    "coral": "#f2836b",
    "amber": "#f5b341",
    "lemon": "#f7e07a",
    "mint": "#6fdc9a",
    "teal": "#2fb3a3",
    "sky": "#63c5f0",
    "azure": "#3a7bd5",
    "steel": "#6f86a8",
    "slate": "#3d4a66",
    "stone": "#9aa3b5",
    "cream": "#f4e3c3",
    "cool": "#4fe3f5",       # the "Cool" verdict
    "good": "#7be36a",       # the "Good" verdict
    "bad": "#b3a9c7",        # the "Bad" verdict
    "enemy": "#e2485a",      # things to attack
    "trap": "#a761e0",       # things to dodge
    "wall": "#7b93b8",       # things to jump
    "gold": "#ffd34a",
}

# The line style: one ink colour, round joins and caps, a width per picture scale (pixels at 100 per unit).
LINE = {"color": PALETTE["ink"], "width": 5.0, "join": "round", "cap": "round"}


def hex_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb_hex(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    """a blended towards b by t (0..1)."""
    ra, rb = hex_rgb(a), hex_rgb(b)
    return rgb_hex(*(x + (y - x) * t for x, y in zip(ra, rb)))


def shade(c, t=0.3):
    """The shadow tone of a colour: towards the ink, never to grey, so shadows keep their hue."""
    return mix(c, PALETTE["ink"], t)


def light(c, t=0.35):
    return mix(c, PALETTE["paper"], t)


# ------------------------------------------------------------------------------------------------ SVG helpers

def num(v):
    """A coordinate written the same way every time (two decimals, no trailing zeros)."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def stroke_attrs(width=None, color=None):
    w = LINE["width"] if width is None else width
    return (f'stroke="{color or LINE["color"]}" stroke-width="{num(w)}" stroke-linejoin="{LINE["join"]}" '
            f'stroke-linecap="{LINE["cap"]}"')


def poly(points, fill, line=True, width=None, opacity=None):
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    st = stroke_attrs(width) if line else 'stroke="none"'
    return f'<polygon points="{pts(points)}" fill="{fill}" {st}{op}/>'


def path(d, fill="none", line=True, width=None, color=None, opacity=None):
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    st = stroke_attrs(width, color) if line else 'stroke="none"'
    return f'<path d="{d}" fill="{fill}" {st}{op}/>'


def circle(x, y, r, fill, line=True, width=None, opacity=None):
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    st = stroke_attrs(width) if line else 'stroke="none"'
    return f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" fill="{fill}" {st}{op}/>'


def ellipse(x, y, rx, ry, fill, line=True, width=None, opacity=None):
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    st = stroke_attrs(width) if line else 'stroke="none"'
    return f'<ellipse cx="{num(x)}" cy="{num(y)}" rx="{num(rx)}" ry="{num(ry)}" fill="{fill}" {st}{op}/>'


def rect(x, y, w, h, fill, r=0, line=True, width=None, opacity=None):
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    st = stroke_attrs(width) if line else 'stroke="none"'
    return (f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}" rx="{num(r)}" fill="{fill}" '
            f'{st}{op}/>')


def limb(points, color, width, outline=None):
    """A rounded limb: the ink drawn wider underneath, the colour on top, so every limb carries the outline."""
    o = LINE["width"] if outline is None else outline
    d = "M" + " L".join(f"{num(x)},{num(y)}" for x, y in points)
    return (f'<path d="{d}" fill="none" stroke="{LINE["color"]}" stroke-width="{num(width + 2 * o)}" '
            f'stroke-linejoin="round" stroke-linecap="round"/>'
            f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{num(width)}" stroke-linejoin="round" '
            f'stroke-linecap="round"/>')


def group(body, x=0, y=0, rotate=0, scale=1, sx=None, opacity=None):
    t = []
    if x or y:
        t.append(f"translate({num(x)} {num(y)})")
    if rotate:
        t.append(f"rotate({num(rotate)})")
    if sx is not None or scale != 1:
        t.append(f"scale({num(scale if sx is None else sx)} {num(scale)})")
    attrs = f' transform="{" ".join(t)}"' if t else ""
    if opacity is not None:
        attrs += f' opacity="{num(opacity)}"'
    return f"<g{attrs}>{body}</g>"


def linear_gradient(ident, stops, vertical=True):
    """stops: [(offset 0..1, colour)]."""
    coords = 'x1="0" y1="0" x2="0" y2="1"' if vertical else 'x1="0" y1="0" x2="1" y2="0"'
    s = "".join(f'<stop offset="{num(o)}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{ident}" {coords}>{s}</linearGradient>'


def document(width, height, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{d}{body}</svg>\n')


# ------------------------------------------------------------------------------------------------ lettering

# The game's display letters, drawn as strokes on a 4 x 6 grid (x right, y down) so no font enters the pictures:
# "Cool", "Good", "Bad", the ranks S to F, the pause bars. Each letter is a list of polylines.
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 0), (0, 6), (2.8, 6), (4, 4.9), (4, 4.1), (2.8, 3), (0, 3)], [(0, 0), (2.6, 0), (3.6, 0.8),
                                                                               (3.6, 2.2), (2.6, 3)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1.2), (0, 4.8), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.4, 6), (4, 4.4), (4, 1.6), (2.4, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1.2), (0, 4.8), (1, 6), (3, 6), (4, 5), (4, 3.4), (2.2, 3.4)]],
    "S": [[(4, 0.9), (3, 0), (1, 0), (0, 0.9), (0, 2.1), (1, 3), (3, 3), (4, 3.9), (4, 5.1), (3, 6), (1, 6),
           (0, 5.1)]],
    "a": [[(3.5, 2.5), (3.5, 6)], [(3.5, 3.6), (2.6, 2.5), (1, 2.5), (0, 3.5), (0, 5), (1, 6), (2.6, 6),
                                   (3.5, 5)]],
    "d": [[(3.5, 0), (3.5, 6)], [(3.5, 3.6), (2.6, 2.5), (1, 2.5), (0, 3.5), (0, 5), (1, 6), (2.6, 6), (3.5, 5)]],
    "o": [[(1, 2.5), (2.5, 2.5), (3.5, 3.5), (3.5, 5), (2.5, 6), (1, 6), (0, 5), (0, 3.5), (1, 2.5)]],
    "l": [[(0.8, 0), (0.8, 5.2), (1.6, 6)]],
    "I": [[(0, 0), (0, 6)]],
    "O": [[(1, 0), (3, 0), (4, 1.2), (4, 4.8), (3, 6), (1, 6), (0, 4.8), (0, 1.2), (1, 0)]],
    "M": [[(0, 6), (0, 0), (2, 3.4), (4, 0), (4, 6)]],
    "!": [[(0.5, 0), (0.5, 4)], [(0.5, 5.9), (0.5, 6)]],
}
GLYPH_ADVANCE = {"l": 2.6, "I": 1.6, "!": 1.8, "a": 4.8, "d": 4.8, "o": 4.8}


def lettering_width(text, size, spacing=1.2):
    unit = size / 6.0
    return sum((GLYPH_ADVANCE.get(c, 4.0) + spacing) * unit for c in text) - spacing * unit


def lettering(text, x, y, size, fill, stroke_w=None, spacing=1.2, outline=None):
    """The word with its top-left at (x, y), letters `size` px tall: fat strokes of `fill` over an ink outline."""
    unit = size / 6.0
    w = stroke_w if stroke_w is not None else size * 0.2
    o = LINE["width"] * 1.4 if outline is None else outline
    under, over = [], []
    cx = x
    for c in text:
        for line in GLYPHS[c]:
            d = "M" + " L".join(f"{num(cx + px * unit)},{num(y + py * unit)}" for px, py in line)
            under.append(d)
            over.append(d)
        cx += (GLYPH_ADVANCE.get(c, 4.0) + spacing) * unit
    ink = "".join(f'<path d="{d}" fill="none" stroke="{LINE["color"]}" stroke-width="{num(w + 2 * o)}" '
                  f'stroke-linejoin="round" stroke-linecap="round"/>' for d in under)
    face = "".join(f'<path d="{d}" fill="none" stroke="{fill}" stroke-width="{num(w)}" stroke-linejoin="round" '
                   f'stroke-linecap="round"/>' for d in over)
    shine = "".join(f'<path d="{d}" fill="none" stroke="{PALETTE["paper"]}" stroke-width="{num(w * 0.28)}" '
                    f'stroke-linejoin="round" stroke-linecap="round" opacity="0.55" '
                    f'transform="translate({num(-w * 0.18)} {num(-w * 0.18)})"/>' for d in over)
    return ink + face + shine


# ------------------------------------------------------------------------------------------------ output

def rsvg_version():
    return subprocess.run(["rsvg-convert", "--version"], capture_output=True, text=True, check=True).stdout.strip()


def pngquant_version():
    return subprocess.run(["pngquant", "--version"], capture_output=True, text=True, check=True).stdout.strip()


def render_png(svg_text, png_path, width, height, quantize=True):
    """SVG to PNG with librsvg, then (quantize) down to 256 colours with pngquant, without dithering so flat fills
    stay flat: about a quarter of the bytes. The same SVG and tools give the same bytes."""
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png", "-o", png_path, tmp],
                       check=True, capture_output=True)
        if quantize:
            # Exit 99: the quality floor was not reached; the full-colour picture is kept then.
            q = subprocess.run(["pngquant", "--speed", "1", "--strip", "--nofs", "--quality", "70-95", "--force",
                                "--ext", ".png", "--", png_path], capture_output=True, text=True)
            if q.returncode not in (0, 98, 99):
                raise RuntimeError(f"pngquant {png_path}: {q.stderr.strip()}")
    finally:
        os.unlink(tmp)


def write_json(path, obj, compact=True):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, separators=(", ", ": ")) if compact else json.dumps(obj, indent=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


class Frame:
    """One drawing of a sheet: its SVG body drawn with the pivot at (0, 0), and the box around the pivot it fills."""

    def __init__(self, name, body, box, pivot_px):
        self.name = name      # sprite path under content/resources, without ending
        self.body = body
        self.w, self.h = box  # pixels
        self.pivot_px = pivot_px  # pivot inside the box, from its top-left, pixels (SVG orientation)
        self.x = self.y = 0


class Sheet:
    """Drawings packed in rows into one PNG; each becomes a `.sprite.json` naming its rect in the sheet.

    A transparent gutter around every cell keeps the linear filter from pulling in the neighbour's pixels."""

    GUTTER = 4

    def __init__(self, out, png, max_width=2048, pixels_per_unit=100, colors=True):
        self.out = out
        self.png = png  # resource path of the picture, without ".png"
        self.max_width = max_width
        self.ppu = pixels_per_unit
        self.colors = colors
        self.frames = []

    def add(self, name, body, box, pivot=(0.5, 0.0), extra=None):
        """body is drawn around (0, 0) = the pivot at 100 pixels per unit; box = (w, h) in those pixels; pivot in
        0..1 from the lower left. The sheet scales all of it to its own pixels per unit."""
        k = self.ppu / 100.0
        w, h = int(round(box[0] * k)), int(round(box[1] * k))
        if k != 1:
            body = f'<g transform="scale({num(k)})">{body}</g>'
        f = Frame(name, body, (w, h), (pivot[0] * w, (1 - pivot[1]) * h))
        f.pivot = pivot
        f.extra = extra or {}
        f.aliases = []
        self.frames.append(f)
        return f

    def alias(self, name, frame):
        """A second sprite name for a drawing already added (a name the content used before the art)."""
        frame.aliases.append(name)

    def build(self):
        g = self.GUTTER
        x, y, row_h, width = g, g, 0, 0
        for f in self.frames:
            if x + f.w + g > self.max_width and x > g:
                x, y = g, y + row_h + g
                row_h = 0
            f.x, f.y = x, y
            x += f.w + g
            row_h = max(row_h, f.h)
            width = max(width, x)
        height = y + row_h + g
        # Even sizes keep every rect on whole pixels at half scale too.
        width += width % 2
        height += height % 2
        body = "".join(
            f'<svg x="{f.x}" y="{f.y}" width="{f.w}" height="{f.h}" viewBox="0 0 {f.w} {f.h}" overflow="hidden">'
            f'{group(f.body, f.pivot_px[0], f.pivot_px[1])}</svg>' for f in self.frames)
        png_file = os.path.join(RESOURCES, self.png + ".png")
        render_png(document(width, height, body), png_file, width, height, quantize=self.colors)
        self.out.record(png_file)
        for f in self.frames:
            for name in [f.name] + f.aliases:
                sprite_file = os.path.join(RESOURCES, name + ".sprite.json")
                image = os.path.relpath(png_file, os.path.dirname(sprite_file)).replace(os.sep, "/")
                desc = {"size": [f.w, f.h], "pivot": [round(f.pivot[0], 4), round(f.pivot[1], 4)],
                        "image": image, "rect": [f.x, height - f.y - f.h, f.w, f.h], "pixels_per_unit": self.ppu}
                desc.update(f.extra)
                write_json(sprite_file, desc)
                self.out.record(sprite_file)
        return width, height


class Output:
    """Collects what a group writes, for the manifest."""

    def __init__(self, group_name):
        self.group = group_name
        self.files = []
        self.sources = []

    def record(self, path):
        self.files.append(os.path.relpath(path, ROOT).replace(os.sep, "/"))

    def source(self, path):
        self.sources.append(os.path.relpath(path, ROOT).replace(os.sep, "/"))

    def sheet(self, png, **kw):
        return Sheet(self, png, **kw)

    def picture(self, name, body, box, pivot=(0.5, 0.5), extra=None, pixels_per_unit=100, colors=True):
        """One drawing alone in its own PNG (large backgrounds, panels)."""
        s = Sheet(self, name, max_width=box[0] * 2 + 2 * Sheet.GUTTER + 2, pixels_per_unit=pixels_per_unit,
                  colors=colors)
        s.add(name, body, box, pivot, extra)
        return s.build()

    def json(self, resource_path, obj, compact=False):
        """A data file under content/resources (a reskin asset, a controller), recorded like a picture."""
        path = os.path.join(RESOURCES, resource_path)
        write_json(path, obj, compact)
        self.record(path)
