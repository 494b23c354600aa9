"""Shapes the front-end, shop and story groups share: rounded panels, pill buttons, words drawn as strokes (so no
font decides how the logo looks), stars, notes and clouds; and `emit`, which hands a group's drawings to the shared
sheet packer. Colours and line come from the game's style (common.PALETTE, common.LINE)."""

import math
import re

import common

INK = common.PALETTE["ink"]
LINE = common.LINE["width"]


def f(v):
    """A number as SVG wants it: short, and the same text every run."""
    if abs(v - round(v)) < 1e-6:
        return str(int(round(v)))
    return f"{v:.2f}".rstrip("0").rstrip(".")


def rrect(x, y, w, h, r, fill, stroke=None, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{fill}"{s}{extra}/>')


def circle(cx, cy, r, fill, stroke=None, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}"{s}{extra}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="{fill}"{s}{extra}/>'


def path(d, fill="none", stroke=None, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linecap="round" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{s}{extra}/>'


def poly(points, fill="none", stroke=None, sw=LINE, closed=True, extra=""):
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in points) + (" Z" if closed else "")
    return path(d, fill, stroke, sw, extra)


def group(body, transform="", opacity=None):
    t = f' transform="{transform}"' if transform else ""
    o = f' opacity="{f(opacity)}"' if opacity is not None else ""
    return f"<g{t}{o}>{body}</g>"


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{f(o)}" stop-color="{c}"/>' for o, c in stops)
    return (f'<linearGradient id="{id_}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}">{s}</linearGradient>')


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{f(o)}" stop-color="{c}" stop-opacity="{f(a)}"/>' for o, c, a in stops)
    return f'<radialGradient id="{id_}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}">{s}</radialGradient>'


def star(cx, cy, r, fill, points=5, inner=0.45, rot=-90, stroke=None, sw=LINE):
    pts = []
    for i in range(points * 2):
        a = math.radians(rot + i * 180 / points)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts, fill, stroke, sw)


def sparkle(cx, cy, r, fill):
    """A four-pointed twinkle."""
    k = r * 0.22
    d = (f"M{f(cx)} {f(cy - r)} Q{f(cx + k)} {f(cy - k)} {f(cx + r)} {f(cy)} Q{f(cx + k)} {f(cy + k)} {f(cx)} {f(cy + r)}"
         f" Q{f(cx - k)} {f(cy + k)} {f(cx - r)} {f(cy)} Q{f(cx - k)} {f(cy - k)} {f(cx)} {f(cy - r)} Z")
    return path(d, fill)


def note(x, y, s, fill, stroke=INK):
    """An eighth note whose head sits at (x, y), s its head's width."""
    stem = (f"M{f(x + s * 0.45)} {f(y)} V{f(y - s * 2.1)} Q{f(x + s * 1.1)} {f(y - s * 1.9)} "
            f"{f(x + s * 1.2)} {f(y - s * 1.2)}")
    return (path(stem, stroke=stroke, sw=s * 0.34) + path(stem, stroke=fill, sw=s * 0.16) +
            ellipse(x, y, s * 0.55, s * 0.42, fill, stroke, s * 0.12, extra=f' transform="rotate(-20 {f(x)} {f(y)})"'))


def cloud(x, y, w, fill, opacity=1.0):
    h = w * 0.32
    body = (ellipse(x + w * 0.5, y + h * 0.65, w * 0.5, h * 0.35, fill) + circle(x + w * 0.32, y + h * 0.5, h * 0.42, fill) +
            circle(x + w * 0.58, y + h * 0.38, h * 0.55, fill) + circle(x + w * 0.78, y + h * 0.58, h * 0.36, fill))
    return group(body, opacity=opacity)


# ----------------------------------------------------------------------------------------------- lettering

# Letters on a 60 × 80 grid, as stroke paths; drawn thick with round ends they make the game's wordmark and the
# big labels, identical on every machine because no font is involved.
LETTERS = {
    "A": "M0 80 L30 0 L60 80 M12 52 H48",
    "B": "M0 80 V0 H34 C58 0 58 38 34 38 H0 M34 38 C62 38 62 80 34 80 H0",
    "C": "M58 12 C46 -4 12 -4 4 20 C-4 44 4 76 30 80 C44 82 54 76 58 68",
    "D": "M0 0 V80 H22 C68 80 68 0 22 0 Z",
    "E": "M58 0 H0 V80 H58 M0 40 H46",
    "F": "M58 0 H0 V80 M0 40 H46",
    "G": "M58 12 C46 -4 12 -4 4 20 C-4 44 4 76 30 80 C48 82 60 70 60 48 H34",
    "H": "M0 0 V80 M60 0 V80 M0 40 H60",
    "I": "M30 0 V80 M14 0 H46 M14 80 H46",
    "K": "M0 0 V80 M58 0 L4 44 M22 30 L60 80",
    "L": "M0 0 V80 H56",
    "M": "M0 80 V0 L30 46 L60 0 V80",
    "N": "M0 80 V0 L60 80 V0",
    "O": "M30 0 C-10 0 -10 80 30 80 C70 80 70 0 30 0 Z",
    "P": "M0 80 V0 H32 C62 0 62 44 32 44 H0",
    "R": "M0 80 V0 H32 C62 0 62 44 32 44 H0 M28 44 L58 80",
    "S": "M56 10 C44 -4 6 -2 6 20 C6 44 56 34 56 58 C56 84 12 84 2 68",
    "T": "M0 0 H60 M30 0 V80",
    "U": "M0 0 V52 C0 88 60 88 60 52 V0",
    "Y": "M0 0 L30 40 L60 0 M30 40 V80",
    "!": "M30 0 V54 M30 78 V80",
}


def lettering(text, x, y, height, colour, outline=INK, weight=0.2, slant=-10, spacing=0.22, shadow=None):
    """Text drawn as thick strokes inside the box from (x, y) whose height is the cap height (the outline reaches a
    little beyond it). Returns (svg, width of the box the outline fills)."""
    k = height / 80
    sw = height * weight
    pad = sw * 0.95  # half the outline's width
    lean = height * math.tan(math.radians(-slant)) if slant else 0.0
    pieces, cursor = [], pad
    for ch in text:
        if ch == " ":
            cursor += 40 * k
            continue
        t = f"translate({f(x + cursor)} {f(y)}) scale({f(k)})"
        pieces.append(f'<path d="{LETTERS[ch]}" transform="{t}" fill="none" stroke-linecap="round" '
                      f'stroke-linejoin="round"/>')
        cursor += 60 * k + pad * 2 + spacing * height
    width = cursor - spacing * height - pad + lean
    inner = "".join(pieces)
    # The slant leans on the baseline, so the letters stay over their box.
    base = f"translate({f(-(y + height) * math.tan(math.radians(slant)))} 0) skewX({f(slant)})" if slant else ""
    out = ""
    if shadow:
        out += group(f'<g stroke="{shadow}" stroke-width="{f(2 * pad / k)}">{inner}</g>',
                     f"translate(0 {f(height * 0.08)}) {base}")
    shine = (f'<g stroke="{common.PALETTE["paper"]}" stroke-width="{f(sw * 0.28 / k)}" opacity="0.55" '
             f'transform="translate({f(-sw * 0.18)} {f(-sw * 0.18)})">{inner}</g>')
    out += group(f'<g stroke="{outline}" stroke-width="{f(2 * pad / k)}">{inner}</g>'
                 f'<g stroke="{colour}" stroke-width="{f(sw / k)}">{inner}</g>{shine}', base)
    return out, width


def lettering_fit(text, cx, y, max_w, height, colour, **kw):
    """Lettering centred on cx, as tall as `height` unless that would be wider than `max_w`."""
    _, w1 = lettering(text, 0, 0, 100, colour, **kw)
    h = min(height, 100 * max_w / w1)
    body, w = lettering(text, 0, 0, h, colour, **kw)
    return group(body, f"translate({f(cx - w / 2)} {f(y + (height - h) / 2)})")


# ----------------------------------------------------------------------------------------------- UI pieces

def panel(w, h, r, fill, edge, highlight, sw=LINE * 1.5, inset=10):
    """A rounded panel with a darker rim and a thin highlight line just inside it (reads well when sliced)."""
    return (rrect(sw / 2, sw / 2 + 4, w - sw, h - sw - 4, r, edge) +
            rrect(sw / 2, sw / 2, w - sw, h - sw - 6, r, fill, INK, sw) +
            rrect(inset, inset, w - 2 * inset, h - 2 * inset - 6, max(2, r - inset + 2), "none", highlight, 3,
                  extra=' stroke-opacity="0.55"'))


def pill_button(w, h, face, lip, shine, pressed=False, sw=LINE * 1.5):
    """A chunky button: face over a darker lip; pressed, the face sits down on the lip."""
    r = h * 0.32
    drop = 0 if pressed else h * 0.1
    top = h * 0.1 - drop + sw / 2
    body = rrect(sw / 2, h * 0.1 + sw / 2, w - sw, h - h * 0.1 - sw, r, lip, INK, sw)
    body += rrect(sw / 2, top, w - sw, h - h * 0.1 - sw, r, face, INK, sw)
    body += rrect(r * 0.6, top + h * 0.09, w - r * 1.2, h * 0.16, h * 0.08, shine, extra=' opacity="0.6"')
    return body


# ----------------------------------------------------------------------------------------------- output

def picture(name, w, h, body, defs="", sheet=None, pivot=(0.5, 0.5), border=None, exact=False, snap=True,
            over=""):
    """One drawing, w × h pixels on the 1920 × 1080 canvas, drawn with (0, 0) at its top left. sheet: the PNG it is
    packed into (none: a PNG of its own); pivot from the lower left; border: the nine-slice borders (left, bottom,
    right, top); exact: keep every colour (smooth gradients) instead of the 256 of the shared packer; snap: move
    every colour written in it to the nearest tone of the game's palette (off where characters' own colours are);
    over: drawn last and never snapped (characters standing in a scene)."""
    return dict(name=name, w=w, h=h, body=body, defs=defs, sheet=sheet, pivot=pivot, border=border, exact=exact,
                snap=snap, over=over)


def _tones():
    out = []
    for c in common.PALETTE.values():
        out.append(c)
        out += [common.shade(c, t) for t in (0.15, 0.3, 0.45, 0.6)]
        out += [common.light(c, t) for t in (0.2, 0.4, 0.6, 0.8)]
    return [(c, common.hex_rgb(c)) for c in out]


TONES = _tones()


def snap(colour):
    """The palette tone nearest to a colour (by eye: green counts most, blue least)."""
    r, g, b = common.hex_rgb(colour)
    return min(TONES, key=lambda t: 3 * (t[1][0] - r) ** 2 + 4 * (t[1][1] - g) ** 2 + 2 * (t[1][2] - b) ** 2)[0]


def _snap_all(text):
    return re.sub(r"#[0-9a-fA-F]{6}\b", lambda m: snap(m.group(0)), re.sub(
        r"#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])\b", lambda m: "#" + "".join(c * 2 for c in m.groups()), text))


def _own_ids(d):
    """Gives every id of one drawing its name as a prefix, so drawings packed together never share a gradient."""
    prefix = re.sub(r"[^A-Za-z0-9]", "_", d["name"]) + "_"
    text = d["defs"] + "\x00" + d["body"]
    text = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', text)
    text = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", text)
    defs, body = text.split("\x00")
    return defs, body


def emit(out, drawings):
    """Writes the drawings through the shared packer: one sheet per `sheet` name, in the order given."""
    sheets = {}
    for d in drawings:
        defs, body = _own_ids(d)
        if d["snap"]:
            defs, body = _snap_all(defs), _snap_all(body)
        body += d["over"]
        px, py = d["pivot"][0] * d["w"], (1 - d["pivot"][1]) * d["h"]
        placed = f'<g transform="translate({f(-px)} {f(-py)})"><defs>{defs}</defs>{body}</g>'
        extra = {"border": d["border"]} if d["border"] else None
        if d["sheet"] is None:
            out.picture(d["name"], placed, (d["w"], d["h"]), tuple(d["pivot"]), extra, colors=not d["exact"])
            continue
        if d["sheet"] not in sheets:
            sheets[d["sheet"]] = out.sheet(d["sheet"], max_width=2048, colors=not d["exact"])
        sheets[d["sheet"]].add(d["name"], placed, (d["w"], d["h"]), tuple(d["pivot"]), extra)
    for s in sheets.values():
        s.build()
