"""The stage's backgrounds, one per song background index (BG0 a town by day, BG1 a pier at sunset, BG2 the city at
night), each in layers: a sky with its sun or moon, then far, middle and near strips that repeat sideways and scroll
past at the same world speed, so the depth alone makes the far ones crawl and the near ones rush (parallax). And
the ground the run happens on.

A strip is one tile that joins up with itself at its two ends; the stage scene puts copies side by side under an
object whose `ScrollLoop` slides them one tile width per pass of its animator (Animators/BG_<Layer>).

Sizes follow the stage camera (at y 3, z -12, 60 degrees high): a layer at depth d shows about 1080 / (1.155 d)
pixels per world unit on a 1080-pixel screen, which sets each layer's pixels per unit.
"""

import math

import common
from common import PALETTE, circle, ellipse, group, path, poly, rect, num

# Per layer: z, tile width and height in world units, pixels per unit, the y of the tile's bottom edge.
LAYERS = {
    "Far": {"z": 50, "width": 60, "height": 30, "ppu": 16, "bottom": -14},
    "Mid": {"z": 22, "width": 32, "height": 19, "ppu": 28, "bottom": -7},
    "Near": {"z": 6, "width": 16, "height": 5.5, "ppu": 50, "bottom": -2.5},
}
SPEED = 10.0  # world units per second, every layer
SEAM = 8  # tile pixels drawn beyond each side of a strip tile
REACH = 2  # of those, the pixels the sprite shows, over its neighbour


class Rand:
    """A small fixed generator, so the skylines come out the same on every build."""

    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) % 2147483648
        return self.s / 2147483648

    def range(self, a, b):
        return a + (b - a) * self.next()


THEMES = {
    "BG0": {"sky": [(0, "#5fb8ee"), (0.62, "#a9dcf4"), (1, PALETTE["cream"])], "sun": PALETTE["lemon"],
            "far": "#8fb4d8", "mid": PALETTE["steel"], "mid_windows": PALETTE["cream"], "near": PALETTE["teal"],
            # a pavement under a grass verge: a green ground would swallow the green attack button
            "ground": [PALETTE["mint"], common.mix(PALETTE["cream"], PALETTE["stone"], 0.45),
                       common.shade(common.mix(PALETTE["cream"], PALETTE["stone"], 0.45), 0.35)]},
    "BG1": {"sky": [(0, PALETTE["violet"]), (0.55, PALETTE["rose"]), (0.85, PALETTE["coral"]), (1, PALETTE["amber"])],
            "sun": PALETTE["amber"], "far": "#b65a8a", "mid": PALETTE["plum"], "mid_windows": PALETTE["lemon"],
            "near": "#6a3a5a", "ground": [PALETTE["amber"], "#c9834a", "#7a4a3a"]},
    "BG2": {"sky": [(0, PALETTE["night"]), (0.6, PALETTE["dusk"]), (1, PALETTE["violet"])], "sun": PALETTE["paper"],
            "far": "#2e2a5a", "mid": "#221e44", "mid_windows": PALETTE["lemon"], "near": "#17142e",
            "ground": [PALETTE["slate"], "#2b3350", "#1a1f36"]},
}


def wrap(width, draw):
    """Draws a tile's content three times (shifted by a tile), so shapes crossing an edge come back on the other."""
    return "".join(group(draw(), dx) for dx in (-width, 0, width))


def far_layer(bg, w, h, r):
    t = THEMES[bg]
    c = t["far"]
    out = []
    if bg == "BG1":
        # the sea and far islands
        out.append(rect(-w, h * 0.62, 3 * w, h, common.mix(c, PALETTE["violet"], 0.3), line=False))
        for k in range(4):
            x = r.range(0, w)
            out.append(path(f"M{num(x - 140)},{num(h * 0.63)} Q{num(x)},{num(h * 0.45)} {num(x + 160)},{num(h * 0.63)} Z",
                            c, line=False))
        out.append("".join(path(f"M{num(r.range(0, w))},{num(h * r.range(0.66, 0.9))} l{num(r.range(30, 90))},0",
                                width=3, color=common.light(PALETTE["amber"], 0.3), opacity=0.6) for _ in range(24)))
        return "".join(out)
    # rolling hills and, in town, far towers
    pts = [(0, h)]
    for i in range(13):
        x = w * i / 12
        pts.append((x, h * (0.45 + 0.1 * math.sin(i * 1.7) + 0.05 * math.sin(i * 4.1))))
    pts.append((w, h))
    hills = poly([(-w + x, y) for x, y in pts] + [(x, y) for x, y in pts] + [(w + x, y) for x, y in pts],
                 common.mix(c, "#ffffff", 0.15) if bg == "BG0" else c, line=False)
    out.append(hills)
    for k in range(9):
        x = r.range(0, w)
        bw = r.range(30, 70)
        bh = r.range(0.15, 0.34) * h
        top = h * 0.52 - bh
        col = common.shade(c, 0.12) if bg == "BG0" else common.shade(c, 0.2)
        out.append(rect(x, top, bw, h, col, line=False))
        if bg == "BG2":
            for j in range(int(bh / 22)):
                for i in range(int(bw / 16)):
                    if r.next() < 0.35:
                        out.append(rect(x + 5 + i * 16, top + 8 + j * 22, 6, 9, PALETTE["lemon"], line=False, opacity=0.7))
    return wrap(w, lambda: "".join(out))


def mid_layer(bg, w, h, r):
    t = THEMES[bg]
    c = t["mid"]
    out = []
    if bg == "BG1":
        # palms and beach huts against the sunset
        out.append(rect(-w, h * 0.8, 3 * w, h, common.shade(c, 0.2), line=False))
        for k in range(6):
            x = r.range(0, w)
            th = r.range(0.35, 0.55) * h
            base = h * 0.82
            lean = r.range(-40, 40)
            out.append(path(f"M{num(x)},{num(base)} Q{num(x + lean * 0.3)},{num(base - th * 0.5)} "
                            f"{num(x + lean)},{num(base - th)}", width=14, color=c))
            for a in range(6):
                ang = math.radians(a * 60 + 10)
                ex, ey = x + lean + 80 * math.cos(ang), base - th + 40 * math.sin(ang) + 20
                out.append(path(f"M{num(x + lean)},{num(base - th)} Q{num((x + lean + ex) / 2)},{num(base - th - 30)} "
                                f"{num(ex)},{num(ey)}", width=12, color=c))
        for k in range(3):
            x = r.range(0, w)
            out.append(poly([(x, h * 0.82), (x, h * 0.68), (x + 50, h * 0.6), (x + 100, h * 0.68), (x + 100, h * 0.82)],
                            common.shade(c, 0.1), line=False))
            out.append(rect(x + 38, h * 0.72, 24, 28, t["mid_windows"], line=False, opacity=0.8))
        return wrap(w, lambda: "".join(out))
    x = 0
    while x < w - 20:
        bw = r.range(60, 130)
        bw = min(bw, w - x)
        bh = r.range(0.25, 0.62) * h
        top = h - 60 - bh
        col = common.mix(c, PALETTE["ink"], r.range(0, 0.25))
        out.append(rect(x, top, bw - 6, h, col, line=False))
        out.append(rect(x, top, bw - 6, 8, common.light(col, 0.2), line=False))
        # windows in rows
        for j in range(int((bh - 20) / 30)):
            for i in range(int((bw - 20) / 22)):
                lit = r.next()
                if bg == "BG0":
                    color, op = (t["mid_windows"], 0.55) if lit < 0.8 else (PALETTE["sky"], 0.8)
                else:
                    color, op = (t["mid_windows"], 0.9) if lit < 0.4 else (common.shade(col, 0.3), 1)
                out.append(rect(x + 10 + i * 22, top + 18 + j * 30, 10, 14, color, line=False, opacity=op))
        if bg == "BG2" and r.next() < 0.5:
            # a neon sign
            sign = PALETTE["rose"] if r.next() < 0.5 else PALETTE["cool"]
            sx, sy = x + bw * 0.2, top + 12
            out.append(rect(sx, sy, bw * 0.5, 24, "none", r=8, width=6, line=True).replace(
                f'stroke="{common.LINE["color"]}"', f'stroke="{sign}"'))
            out.append(rect(sx - 4, sy - 4, bw * 0.5 + 8, 32, sign, r=10, line=False, opacity=0.25))
        x += bw
    return wrap(w, lambda: "".join(out))


def near_layer(bg, w, h, r):
    t = THEMES[bg]
    c = t["near"]
    out = []
    base = h * 0.78
    if bg == "BG0":
        # hedges and lamp posts
        for k in range(12):
            x = w * k / 12 + r.range(-10, 10)
            rr = r.range(26, 44)
            out.append(circle(x, base - rr * 0.5, rr, common.mix(c, PALETTE["mint"], 0.35)))
        out.append(rect(-w, base - 10, 3 * w, h, common.mix(c, PALETTE["mint"], 0.2), line=False))
        for k in range(2):
            x = w * (k + 0.3) / 2
            out.append(rect(x - 5, base - 180, 10, 180, PALETTE["slate"], width=4))
            out.append(rect(x - 18, base - 196, 36, 22, PALETTE["lemon"], r=6, width=4))
    elif bg == "BG1":
        # the pier's rail
        out.append(rect(-w, base - 70, 3 * w, 12, c, width=4))
        out.append(rect(-w, base - 30, 3 * w, 10, c, width=4))
        for k in range(8):
            x = w * k / 8
            out.append(rect(x, base - 90, 16, 90 + h, common.shade(c, 0.15), width=4))
        out.append(rect(-w, base, 3 * w, h, common.shade(c, 0.3), line=False))
    else:
        # street lamps with their glow, a low railing
        for k in range(2):
            x = w * (k + 0.5) / 2
            out.append(circle(x + 32, base - 200, 64, PALETTE["lemon"], line=False, opacity=0.08))
            out.append(circle(x + 32, base - 200, 38, PALETTE["lemon"], line=False, opacity=0.12))
            out.append(path(f"M{num(x)},{num(base)} L{num(x)},{num(base - 200)} Q{num(x)},{num(base - 214)} "
                            f"{num(x + 30)},{num(base - 210)}", width=10, color=PALETTE["slate"]))
            out.append(ellipse(x + 32, base - 202, 16, 8, PALETTE["lemon"], width=3))
        out.append(rect(-w, base - 40, 3 * w, 8, PALETTE["slate"], line=False))
        for k in range(16):
            out.append(rect(w * k / 16, base - 40, 5, 40, PALETTE["slate"], line=False))
        out.append(rect(-w, base, 3 * w, h, c, line=False))
    return wrap(w, lambda: "".join(out))


def sky(bg):
    stops = THEMES[bg]["sky"]
    return common.linear_gradient("g", stops), '<rect x="0" y="0" width="8" height="256" fill="url(#g)"/>'


def celestial(bg):
    t = THEMES[bg]
    if bg == "BG2":
        moon = circle(0, 0, 60, t["sun"], line=False) + circle(24, -16, 52, THEMES["BG2"]["sky"][0][1], line=False)
        stars = "".join(circle(x, y, rr, PALETTE["paper"], line=False, opacity=0.8) for x, y, rr in
                        ((-300, -80, 4), (-220, 60, 3), (180, -120, 4), (260, 40, 3), (-120, -160, 3), (320, -200, 4),
                         (-360, 140, 3), (90, 120, 2.5), (-40, -220, 3), (400, 100, 3)))
        return stars + moon
    if bg == "BG1":
        return circle(0, 0, 130, t["sun"], line=False) + circle(0, 0, 170, t["sun"], line=False, opacity=0.25)
    return circle(0, 0, 70, t["sun"], line=False) + circle(0, 0, 100, t["sun"], line=False, opacity=0.3) + \
        "".join(ellipse(x, y, 90, 26, PALETTE["paper"], line=False, opacity=0.9) for x, y in ((-320, 60), (260, 120)))


def ground(bg):
    top, body, deep = THEMES[bg]["ground"]
    d = common.linear_gradient("g", [(0, body), (1, deep)])
    return d, (f'<rect x="0" y="0" width="8" height="250" fill="url(#g)"/>'
               f'<rect x="0" y="0" width="8" height="12" fill="{top}"/>'
               f'<rect x="0" y="12" width="8" height="4" fill="{common.shade(top, 0.35)}"/>')


def stretched(out, name, defs, body, image, size, pivot, ppu):
    """A picture drawn small and stretched by the sprite to its size (gradients, which scale without loss)."""
    import os
    png = os.path.join(common.RESOURCES, name + ".png")
    common.render_png(common.document(image[0], image[1], body, defs), png, image[0], image[1], quantize=False)
    out.record(png)
    sprite = os.path.join(common.RESOURCES, name + ".sprite.json")
    common.write_json(sprite, {"size": list(size), "pivot": list(pivot), "image": os.path.basename(png),
                               "pixels_per_unit": ppu})
    out.record(sprite)


def shown_part(name, margin, width, reach):
    """Narrows a strip tile's sprite to the tile and `reach` pixels either side, leaving the rest of the margin
    drawn around it in the picture; the pivot stays on the tile's own left edge."""
    import json
    import os
    path = os.path.join(common.RESOURCES, name + ".sprite.json")
    with open(path, encoding="utf-8") as f:
        desc = json.load(f)
    desc["size"][0] = width + 2 * reach
    desc["rect"][0] += margin - reach
    desc["rect"][2] = width + 2 * reach
    desc["pivot"][0] = round(reach / (width + 2 * reach), 6)
    common.write_json(path, desc)


def build(out):
    for bg in sorted(THEMES):
        r = Rand({"BG0": 11, "BG1": 23, "BG2": 37}[bg])
        defs, body = sky(bg)
        stretched(out, f"Sprites/Background/{bg}_Sky", defs, body, (8, 256), (260, 120), (0.5, 0), 1)
        out.picture(f"Sprites/Background/{bg}_Sun", celestial(bg), (900, 560), (0.5, 0.5), extra={"pixels_per_unit": 10})
        for name, layer in LAYERS.items():
            ppu = layer["ppu"]
            w, h = layer["width"] * ppu, int(layer["height"] * ppu)
            draw = {"Far": far_layer, "Mid": mid_layer, "Near": near_layer}[name]
            # drawn in tile pixels directly: the picture's own scale is its pixels per unit
            body = draw(bg, w, h, r)
            # The picture holds SEAM pixels more of the wrapped drawing on each side, and the sprite shows REACH of
            # them, so neighbouring tiles overlap on the same picture and the filtered (and mipmapped) edges sample
            # the strip's own colours, not the sheet's transparent gutter, which drew a dark line down the joints.
            m = SEAM
            name_ = f"Sprites/Background/{bg}_{name}"
            sheet = out.sheet(name_, max_width=w + 2 * m + 16, pixels_per_unit=100, colors=True)
            sheet.add(name_, f'<g transform="translate({-m} {num(-h)})">'
                              f'<svg x="0" y="0" width="{w + 2 * m}" height="{h}" viewBox="{-m} 0 {w + 2 * m} {h}" '
                              f'overflow="hidden">{body}</svg></g>',
                              (w + 2 * m, h), (0, 0), extra={"pixels_per_unit": ppu})
            sheet.build()
            shown_part(name_, m, w, REACH)
    for bg in sorted(THEMES):
        defs, body = ground(bg)
        stretched(out, f"Sprites/Background/{bg}_Ground", defs, body, (8, 250), (40000, 500), (0.5, 0.9), 100)
        if bg == "BG0":  # the stage's own ground, under whichever background shows
            stretched(out, "Sprites/Ground", defs, body, (8, 250), (40000, 500), (0.5, 0.9), 100)
    # one animator per layer: a pass slides a tile's width at the common speed
    for name, layer in LAYERS.items():
        out.json(f"Animators/BG_{name}.controller.json",
                 {"default": "scroll", "states": [{"name": "scroll", "length": round(layer["width"] / SPEED, 4),
                                                   "loop": True}]})
