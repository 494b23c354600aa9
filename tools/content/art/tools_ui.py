"""The pictures of the tool scenes: the note-timing bed (its backdrop, strip, timing boxes in the verdict colours,
centre line and note, the plate under its help line), the map tool (its drafting-table backdrop, one block per
kind in that kind's colour with its code lettered on it, the sliced panel and button) and the engine demo (its
stage, the bouncing marker and its shadow).

Canvas pictures are drawn at the size the 1920 x 1080 canvas shows them; world pictures at the pixels per unit
their camera shows on a 1080-line screen (the map tool's camera sees 60 units, 18 pixels each; the demo's 12).
"""

import common
from common import PALETTE as P, circle, ellipse, group, light, linear_gradient, mix, num, path, poly, rect, shade

INK = P["ink"]

# The verdicts of the note-timing bed, narrowest box first, in the game's verdict colours; Perfect is the gold of
# a reward. The bed's scene (tools/content/note_timing_scene.py) colours its words with the same table.
VERDICTS = [("Perfect", P["gold"]), ("Cool", P["cool"]), ("Good", P["good"]), ("Bad", P["bad"])]
MISS = P["enemy"]
# The boxes as drawn: the bed's judging widths, and heights stepping down towards the narrowest so the nest reads as
# a target (only the widths judge).
BOX_SIZES = [(20, 96), (50, 116), (90, 136), (140, 156)]

# The map tool's block kinds with their colours and the code lettered on them. The scene
# (tools/content/map_tool_scene.py) reads the colours from here for its buttons.
KINDS = [("DK", "enemy"), ("DS1", "coral"), ("DS2", "amber"), ("DSK", "lemon"), ("GR", "mint"), ("KI", "teal"),
         ("PO1", "sky"), ("PO2", "azure"), ("PO3", "violet"), ("PO4", "plum"), ("SK", "trap"), ("SN", "rose"),
         ("HA", "gold"), ("DH", "cream"), ("MStart", "good"), ("Empty", "stone"), ("End", "cool"), ("SN1", "wall")]
KIND_LABEL = {"MStart": "START", "Empty": "EMPTY", "End": "END"}

# Letters the shared lettering lacks, on its 4 x 6 grid, for the block codes.
EXTRA_GLYPHS = {
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.8)], [(1.4, 2.8), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "P": [[(0, 6), (0, 0), (2.8, 0), (4, 1), (4, 2.2), (2.8, 3.2), (0, 3.2)]],
    "R": [[(0, 6), (0, 0), (2.8, 0), (4, 1), (4, 2.2), (2.8, 3.2), (0, 3.2)], [(2.2, 3.2), (4, 6)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "1": [[(0.8, 1.2), (2.2, 0), (2.2, 6)], [(0.8, 6), (3.6, 6)]],
    "2": [[(0, 1.2), (1, 0), (3, 0), (4, 1.1), (4, 2.2), (0, 6), (4, 6)]],
    "3": [[(0, 0.9), (1, 0), (3, 0), (4, 0.9), (4, 2.1), (3, 3), (1.6, 3)],
          [(3, 3), (4, 3.9), (4, 5.1), (3, 6), (1, 6), (0, 5.1)]],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
}
GLYPHS = {**common.GLYPHS, **EXTRA_GLYPHS}


def letters_width(text, size, spacing=1.2):
    unit = size / 6.0
    return sum((common.GLYPH_ADVANCE.get(c, 4.0) + spacing) * unit for c in text) - spacing * unit


def letters(text, x, y, size, fill, stroke_w, spacing=1.2):
    """The shared lettering's look (fat strokes over an ink outline, a paper shine) with the extra letters."""
    unit = size / 6.0
    o = common.LINE["width"] * 1.2
    lines, cx = [], x
    for c in text:
        for line in GLYPHS[c]:
            lines.append("M" + " L".join(f"{num(cx + px * unit)},{num(y + py * unit)}" for px, py in line))
        cx += (common.GLYPH_ADVANCE.get(c, 4.0) + spacing) * unit

    def strokes(color, width, extra=""):
        return "".join(f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{num(width)}" '
                       f'stroke-linejoin="round" stroke-linecap="round"{extra}/>' for d in lines)
    shine = f' opacity="0.5" transform="translate({num(-stroke_w * 0.16)} {num(-stroke_w * 0.16)})"'
    return strokes(INK, stroke_w + 2 * o) + strokes(fill, stroke_w) + strokes(P["paper"], stroke_w * 0.26, shine)


def stars(w, h, count, seed, color=None, top=1.0):
    """Small dots scattered the same way on every build."""
    s = seed & 0xFFFFFFFF
    out = []
    for _ in range(count):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        x = s / 2 ** 32 * w
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        y = s / 2 ** 32 * h * top
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        r = 1.5 + 2.5 * s / 2 ** 32
        out.append(circle(x, y, r, color or P["paper"], line=False, opacity=0.25 + 0.5 * (r - 1.5) / 2.5))
    return "".join(out)


# ------------------------------------------------------------------------------------------------ note timing

def timing_backdrop(w, h):
    """A night rehearsal room: a soft gradient, rings spreading from the strip's middle like a pulse, a row of
    speaker stacks and a floor of beat lines running to the centre."""
    defs = linear_gradient("ntsky", [(0, P["night"]), (0.55, P["dusk"]), (1, mix(P["dusk"], P["violet"], 0.35))])
    out = f"<defs>{defs}</defs>" + rect(0, 0, w, h, "url(#ntsky)", line=False)
    out += stars(w, h, 70, 7, top=0.45)
    cx, cy = w / 2, h / 2
    for i, r in enumerate((180, 300, 440, 600, 780)):
        out += circle(cx, cy, r, "none", line=False) + \
            f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{r}" fill="none" stroke="{P["violet"]}" ' \
            f'stroke-width="{6 - i}" opacity="{num(0.45 - i * 0.07)}"/>'
    # the floor: lines converging on the strip's middle
    floor_y = h * 0.74
    out += rect(0, floor_y, w, h - floor_y, shade(P["dusk"], 0.35), line=False, opacity=0.7)
    for k in range(-9, 10):
        out += path(f"M{num(cx + k * 40)},{num(floor_y)} L{num(cx + k * 260)},{num(h)}", width=3,
                    color=P["violet"], opacity=0.35)
    out += path(f"M0,{num(floor_y)} L{w},{num(floor_y)}", width=4, color=P["plum"], opacity=0.6)
    # speaker stacks at both sides, dark silhouettes with their cones
    for sx in (150, w - 150):
        out += rect(sx - 110, h - 620, 220, 560, shade(P["dusk"], 0.45), r=18, line=False)
        for cy2, r in ((h - 520, 62), (h - 330, 84), (h - 160, 50)):
            out += circle(sx, cy2, r, mix(P["night"], P["dusk"], 0.4), line=False)
            out += circle(sx, cy2, r * 0.42, P["violet"], line=False, opacity=0.6)
    return group(out, -w / 2, -h / 2)


def bed_strip(w, h):
    """The strip the notes slide along: a dark lane with an ink rim, rails, and a tick at every beat's distance."""
    out = rect(-w / 2 + 6, -h / 2 + 14, w - 12, h - 16, INK, r=30, line=False, opacity=0.5)
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 14, mix(P["night"], P["slate"], 0.35), r=28, width=6)
    for y in (-h / 2 + 40, h / 2 - 50):
        out += path(f"M{num(-w / 2 + 40)},{num(y)} L{num(w / 2 - 40)},{num(y)}", width=4, color=P["steel"],
                    opacity=0.55)
    # a note travels 200 units a beat (400 a second at 120 beats a minute): a tick where each beat's note is
    for k in range(-3, 4):
        x = k * 200
        out += path(f"M{num(x)},{num(-h / 2 + 40)} l0,-14 M{num(x)},{num(h / 2 - 50)} l0,14", width=4,
                    color=P["stone"], opacity=0.7)
    # the lane lights up towards the timing boxes in the middle
    out += f'<defs><linearGradient id="lanefade" x1="0" y1="0" x2="1" y2="0">' \
           f'<stop offset="0" stop-color="{P["violet"]}" stop-opacity="0"/>' \
           f'<stop offset="0.5" stop-color="{P["violet"]}" stop-opacity="0.5"/>' \
           f'<stop offset="1" stop-color="{P["violet"]}" stop-opacity="0"/></linearGradient></defs>'
    out += rect(-w / 2 + 40, -h / 2 + 44, w - 80, h - 98, "url(#lanefade)", line=False)
    return out


def timing_box(w, h, color):
    """One timing box: a see-through fill in its verdict's colour with a rim of it, so the nested boxes read as
    bands, the narrowest brightest."""
    return rect(-w / 2 + 1.5, -h / 2 + 1.5, w - 3, h - 3, color, r=4, line=False, opacity=0.3) + \
        f'<rect x="{num(-w / 2 + 1.5)}" y="{num(-h / 2 + 1.5)}" width="{num(w - 3)}" height="{num(h - 3)}" ' \
        f'rx="4" fill="none" stroke="{color}" stroke-width="3"/>'


def centre_line(w, h):
    """The line the notes are judged at: a paper bar with a gold diamond at each end."""
    out = rect(-3, -h / 2 + 18, 6, h - 36, P["paper"], r=3, line=False)
    for y in (-h / 2 + 14, h / 2 - 14):
        out += poly([(0, y - 12), (11, y), (0, y + 12), (-11, y)], P["gold"], width=3)
    return out


def note_head(w, h):
    """A note: a lemon pill with an ink rim, its shadow side and a shine."""
    out = rect(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6, P["lemon"], r=w / 2 - 3, width=4)
    out += rect(-w / 2 + 3 + (w - 6) * 0.55, -h / 2 + 10, (w - 6) * 0.28, h - 20, shade(P["amber"], 0.15), r=4,
                line=False, opacity=0.6)
    out += path(f"M{num(-w / 2 + 9)},{num(-h / 2 + 14)} L{num(-w / 2 + 9)},{num(-h / 2 + 30)}", width=4,
                color=P["paper"], opacity=0.9)
    return out


def plate(w, h, fill, opacity=0.88):
    """A rounded plate for text, with an ink rim and a thin light inner line."""
    out = rect(-w / 2 + 6, -h / 2 + 12, w - 12, h - 16, INK, r=h * 0.3, line=False, opacity=0.45)
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 12, fill, r=h * 0.28, width=5, opacity=opacity)
    out += f'<rect x="{num(-w / 2 + 14)}" y="{num(-h / 2 + 14)}" width="{num(w - 28)}" height="{num(h - 32)}" ' \
           f'rx="{num(h * 0.2)}" fill="none" stroke="{light(fill, 0.3)}" stroke-width="2" opacity="0.6"/>'
    return out


# ------------------------------------------------------------------------------------------------ map tool

# Where the scene puts the backdrop: its middle 7.2 units below the middle of the block row, and its beat lines
# (every 9 units) on the edges between blocks. 16 pixels a unit keeps the picture 120 x 67.5 units, wider and
# taller than the camera's 60-unit view at 16:9 and at 4:3.
MAP_PPU = 16
MAP_ROW_ABOVE = 7.2


def map_backdrop(w, h):
    """A designer's drafting table: dusk graph paper, a heavier line at every beat (block) edge, and the lane the
    blocks are laid on. In the picture's own pixels, `MAP_PPU` to a unit."""
    u = MAP_PPU
    defs = linear_gradient("mapsky", [(0, mix(P["night"], P["dusk"], 0.6)), (1, P["night"])])
    out = f"<defs>{defs}</defs>" + rect(0, 0, w, h, "url(#mapsky)", line=False)
    cx, cy = w / 2, h / 2
    for k in range(-70, 71):  # the fine grid, a unit apart
        out += path(f"M{num(cx + k * u)},0 L{num(cx + k * u)},{h}", width=1, color=P["slate"], opacity=0.5)
    for k in range(-40, 41):
        out += path(f"M0,{num(cy + k * u)} L{w},{num(cy + k * u)}", width=1, color=P["slate"], opacity=0.5)
    for k in range(-7, 8):  # beat lines, 9 units apart through the middle (a block edge)
        x = cx + k * 9 * u
        out += path(f"M{num(x)},0 L{num(x)},{h}", width=3, color=P["steel"], opacity=0.5)
    # the lane: half a unit above the blocks' tops to half a unit below their bottoms
    row = cy - MAP_ROW_ABOVE * u
    top, bottom = row - 2.0 * u, row + 2.0 * u
    out += rect(-10, top, w + 20, bottom - top, P["dusk"], line=False, opacity=0.8)
    for y in (top, bottom):
        out += path(f"M0,{num(y)} L{w},{num(y)}", width=4, color=P["violet"])
    return group(out, -w / 2, -h / 2)


def block(code, color):
    """A block 8.6 units long and 3 tall, hanging from its pivot at the top middle: a slab in its kind's colour
    with its shadow side, a light top edge, rhythm studs and its code. The empty block is an outline only."""
    w, h = 860, 300
    if code == "Empty":
        d = f'stroke-dasharray="34 22"'
        out = rect(-w / 2 + 8, 8, w - 16, h - 16, color, r=34, line=False, opacity=0.18)
        out += f'<rect x="{-w / 2 + 8}" y="8" width="{w - 16}" height="{h - 16}" rx="34" fill="none" ' \
               f'stroke="{color}" stroke-width="10" {d}/>'
    else:
        out = rect(-w / 2 + 6, 16, w - 12, h - 20, shade(color, 0.45), r=36, line=False)
        out += rect(-w / 2 + 6, 6, w - 12, h - 22, color, r=34, width=12)
        out += path(f"M{num(-w / 2 + 44)},26 L{num(w / 2 - 44)},26", width=9, color=light(color, 0.45), opacity=0.9)
        for k in range(4):
            x = -w / 2 + 70 + k * (w - 140) / 3
            out += circle(x, h - 56, 13, shade(color, 0.3), line=False)
    label = KIND_LABEL.get(code, code)
    size = 120
    lw = letters_width(label, size)
    out += letters(label, -lw / 2, h / 2 - size / 2 - 8, size, P["paper"], stroke_w=24)
    if code == "MStart":
        out += flag(w / 2 - 80, 60, P["paper"])
    elif code == "End":
        out += flag(w / 2 - 80, 60, None)
    return out


def flag(x, y, fill):
    """A small flag on a pole: plain for the start, chequered for the end."""
    out = path(f"M{num(x)},{num(y)} L{num(x)},{num(y + 170)}", width=8)
    if fill:
        return out + poly([(x, y), (x + 70, y + 28), (x, y + 56)], fill, width=5)
    cells = "".join(rect(x + i * 20, y + j * 20, 20, 20, INK if (i + j) % 2 else P["paper"], line=False)
                    for i in range(3) for j in range(3))
    return out + cells + rect(x, y, 60, 60, "none", width=5)


def panel(w, h):
    """The sliced panel behind the map tool's buttons and layout: a dusk card with an ink rim, a violet inner
    line and a rhythm of dots at the corners."""
    out = rect(4, 12, w - 8, h - 14, INK, r=40, line=False, opacity=0.5)
    out += rect(4, 4, w - 8, h - 14, mix(P["dusk"], P["night"], 0.35), r=36, width=6, opacity=0.94)
    out += f'<rect x="18" y="18" width="{w - 36}" height="{h - 42}" rx="26" fill="none" stroke="{P["violet"]}" ' \
           f'stroke-width="3"/>'
    for x, y in ((34, 34), (w - 34, 34), (34, h - 48), (w - 34, h - 48)):
        out += circle(x, y, 5, P["plum"], line=False)
    return group(out, -w / 2, -h / 2)


def button(w, h):
    """A sliced key-cap button: slate face, lighter top, a darker lip and an ink rim."""
    out = rect(-w / 2 + 4, -h / 2 + 12, w - 8, h - 14, shade(P["slate"], 0.5), r=22, line=False)
    out += rect(-w / 2 + 4, -h / 2 + 4, w - 8, h - 16, P["slate"], r=20, width=5)
    out += path(f"M{num(-w / 2 + 24)},{num(-h / 2 + 15)} L{num(w / 2 - 24)},{num(-h / 2 + 15)}", width=5,
                color=light(P["slate"], 0.35), opacity=0.9)
    return out


# ------------------------------------------------------------------------------------------------ demo

DEMO_PPU = 90  # the demo's camera shows 12 units on 1080 lines
DEMO_FLOOR_BELOW = 2  # the floor line lies this many units below the picture's middle (the marker's rest)


def demo_stage(w, h):
    """The engine demo's stage: a dusk sky with stars, a row of hills, and a floor with a spotlight where the
    marker bounces. In the picture's own pixels; the floor line is where the marker's feet land."""
    defs = linear_gradient("demosky", [(0, P["night"]), (0.7, P["dusk"]), (1, P["violet"])])
    out = f"<defs>{defs}</defs>" + rect(0, 0, w, h, "url(#demosky)", line=False)
    out += stars(w, h, 90, 11, top=0.6)
    floor = h / 2 + DEMO_FLOOR_BELOW * DEMO_PPU
    hills = [(0, floor)]
    for k in range(0, 13):
        hills.append((k * w / 12, floor - 70 - 60 * ((k * 37) % 5) / 4))
    hills.append((w, floor))
    out += poly(hills, shade(P["violet"], 0.35), line=False)
    out += rect(0, floor, w, h - floor, shade(P["dusk"], 0.2), line=False)
    for k in range(-12, 13):
        out += path(f"M{num(w / 2 + k * 40)},{num(floor)} L{num(w / 2 + k * 200)},{h}", width=3,
                    color=P["violet"], opacity=0.5)
    out += ellipse(w / 2, floor + 24, 240, 46, P["lemon"], line=False, opacity=0.14)
    out += path(f"M0,{num(floor)} L{w},{num(floor)}", width=5, color=P["plum"])
    return group(out, -w / 2, -h / 2)


def marker():
    """The bouncing marker: a round note head with a face, one unit across, feet on its pivot."""
    r = 46
    out = circle(0, -r - 4, r, P["rose"], width=6)
    out += path(f"M{num(-r * 0.62)},{num(-r * 1.45)} A{num(r * 0.7)},{num(r * 0.7)} 0 0 1 {num(r * 0.2)},"
                f"{num(-r * 1.82)}", width=7, color=light(P["rose"], 0.5))
    out += circle(-14, -r - 10, 6, INK, line=False) + circle(14, -r - 10, 6, INK, line=False)
    out += path(f"M-12,{num(-r + 10)} Q0,{num(-r + 20)} 12,{num(-r + 10)}", width=5)
    # a note's stem and flag
    out += path(f"M{num(r - 6)},{num(-r - 10)} L{num(r - 6)},{num(-r * 2 - 50)} Q{num(r + 34)},{num(-r * 2 - 30)} "
                f"{num(r + 26)},{num(-r * 2 + 4)}", width=7)
    return out


def lamp():
    """A beat lamp in paper white, tinted lit or unlit by the scene: a bulb with an ink rim and a shine."""
    return circle(0, 0, 30, P["paper"], width=6) + path("M-16,-10 A18,18 0 0 1 -4,-20", width=6,
                                                         color="#ffffff", opacity=0.9)


def shadow():
    return ellipse(0, 0, 50, 12, INK, line=False, opacity=0.45)


# ------------------------------------------------------------------------------------------------ build

def build(out):
    sheet = out.sheet("Sprites/Tools/Tools", pixels_per_unit=100)
    for (name, color), (width, height) in zip(VERDICTS, BOX_SIZES):
        sheet.add(f"Sprites/Tools/NoteTiming/Box{name}", timing_box(width, height, color), (width, height),
                  (0.5, 0.5))
    sheet.add("Sprites/Tools/NoteTiming/Center", centre_line(28, 240), (28, 240), (0.5, 0.5))
    sheet.add("Sprites/Tools/NoteTiming/Note", note_head(28, 72), (28, 72), (0.5, 0.5))
    sheet.add("Sprites/Tools/Button", button(240, 80), (240, 80), (0.5, 0.5), extra={"border": [30, 30, 30, 30]})
    sheet.add("Sprites/Tools/Panel", panel(200, 200), (200, 200), (0.5, 0.5), extra={"border": [56, 56, 56, 56]})
    sheet.add("Sprites/Tools/Demo/Marker", marker(), (180, 250), (0.5, 0.0))
    sheet.add("Sprites/Tools/Demo/Shadow", shadow(), (120, 40), (0.5, 0.5))
    sheet.add("Sprites/Tools/Demo/Lamp", lamp(), (76, 76), (0.5, 0.5))
    sheet.build()
    # shown about 18 pixels a unit: stored at 40 keeps the code sharp on the buttons' chips too
    blocks = out.sheet("Sprites/Tools/MapTool/Blocks", pixels_per_unit=40)
    for code, color in KINDS:
        blocks.add(f"Sprites/Tools/MapTool/Block_{code}", block(code, P[color]), (860, 300), (0.5, 1.0))
    blocks.build()
    # the backdrops keep their full colours: 256 would band their gradients
    out.picture("Sprites/Tools/NoteTiming/Backdrop", timing_backdrop(1920, 1440), (1920, 1440), colors=False)
    out.picture("Sprites/Tools/NoteTiming/Bed", bed_strip(1300, 240), (1300, 240), colors=False)
    out.picture("Sprites/Tools/NoteTiming/HintPlate", plate(1500, 150, P["dusk"]), (1500, 150))
    world_picture(out, "Sprites/Tools/MapTool/Backdrop", map_backdrop, 1920, 1080, MAP_PPU)
    world_picture(out, "Sprites/Tools/Demo/Stage", demo_stage, 1920, 1080, DEMO_PPU)


def world_picture(out, name, draw, w, h, ppu):
    """A picture w x h pixels drawn in its own pixels and stored at `ppu` pixels a unit: the sheet scales from
    100 a unit, so the drawing is scaled up by as much first."""
    k = 100.0 / ppu
    out.picture(name, group(draw(w, h), scale=k), (w * k, h * k), pixels_per_unit=ppu, colors=False)
