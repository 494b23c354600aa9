"""The story's places and pictures: the cafe by day and by night, the street, the rooftop and the studio
(1920 × 1080 backgrounds), and the rain, vignette, key, photo and flash the story lays over or beside them; and
the story screen's own widgets: the dialogue box and name plate, the menu buttons with their icons, the advance
arrow, choice and panel buttons, the save entry, the item frame and the loading spinner."""

import math

import common
import _frontkit as k
from _frontkit import INK, f
from ui import (CORAL, CORAL_LIP, CREAM, DUSK, NIGHT, PANEL, PANEL_HI, PANEL_RIM, PINK, SKY, SUN, SUN_LIP, TEAL,
                TEAL_LIP, Lcg, skyline, stars)

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/ui.py"]

W, H = 1920, 1080


def trim(colour, t):
    """A wall's darker tone for its trim."""
    return common.shade(colour, t)


# The full-screen pictures keep all their colours: their skies and fades would band in 256.
def back(name, body, defs=""):
    return k.picture(f"Story/Backgrounds/{name}", W, H, body, defs, exact=True)


def image(name, w, h, body, defs="", sheet=None, snap=True):
    return k.picture(f"Story/Images/{name}", w, h, body, defs, sheet=sheet, snap=snap, exact=sheet is None)


def cup(x, y, s, colour):
    return (k.path(f"M{f(x - s)} {f(y - s)} H{f(x + s)} L{f(x + s * 0.8)} {f(y + s * 0.6)} Q{f(x)} {f(y + s * 0.9)} "
                   f"{f(x - s * 0.8)} {f(y + s * 0.6)} Z", colour, INK, 4) +
            k.path(f"M{f(x + s)} {f(y - s * 0.6)} q{f(s * 0.6)} {f(s * 0.1)} {f(s * 0.05)} {f(s * 0.9)}",
                   stroke=INK, sw=4))


def cafe(night):
    wall = "#4a3350" if night else "#f3d9b8"
    wall_dark = "#3a2842" if night else "#e5c49c"
    wood = "#5a3424" if night else "#a0643e"
    wood_dark = "#3e2218" if night else "#7a4a2c"
    d = k.linear("win", [(0, "#141a40"), (1, "#3a2a6a")] if night else [(0, "#8fd6ff"), (1, "#d8f2ff")])
    body = k.rrect(0, 0, W, H, 0, wall)
    for x in range(0, W, 120):  # wallpaper stripes
        body += k.rrect(x, 0, 56, 700, 0, wall_dark)
    # Two big windows on the left, the menu board and shelves on the right.
    for wx in (120, 560):
        body += k.rrect(wx, 140, 360, 440, 24, "url(#win)", INK, 8)
        d += f'<clipPath id="w{wx}">{k.rrect(wx, 140, 360, 440, 24, "#fff")}</clipPath>'
        outside = k.group(skyline(360, 440, Lcg(wx), "#2a2450" if night else "#b9d2ee",
                                  "#3a3466" if night else None, lit=0.3 if night else 0.0, tallest=240),
                          f"translate({wx} 140)")
        outside += k.ellipse(wx + 180, 600, 240, 90, "#2a3a2a" if night else "#6cbf6a")
        body += f'<g clip-path="url(#w{wx})">{outside}</g>'
        body += k.path(f"M{wx + 180} 140 V580 M{wx} 360 H{wx + 360}", stroke=INK, sw=8)
        body += k.path(f"M{wx + 30} 170 L{wx + 120} 260", stroke="#ffffff", sw=10, extra=' opacity="0.35"')
        body += k.rrect(wx - 20, 570, 400, 30, 8, wood, INK, 6)
    if night:
        body += k.circle(300, 230, 40, "#fff3c4", extra=' opacity="0.9"')
        rng = Lcg(8)
        for wx in (120, 560):
            for _ in range(12):
                body += k.circle(wx + rng.uniform(20, 340), rng.uniform(160, 560), 2.5, "#ffffff",
                                 extra=' opacity="0.7"')
    body += k.rrect(1080, 130, 400, 300, 18, "#2d3a33", wood_dark, 14)
    # The menu board: the cafe's name in chalk, then the day's drinks and their prices.
    body += k.lettering_fit("CAFE", 1230, 160, 220, 46, CREAM, outline=INK, weight=0.16, slant=0, spacing=0.3)
    for i, y in enumerate((250, 300, 350)):
        body += k.rrect(1120, y, 180 - i * 20, 10, 5, CREAM, extra=' opacity="0.8"')
        body += k.rrect(1380, y, 60, 10, 5, SUN, extra=' opacity="0.8"')
    body += cup(1400, 180, 14, CREAM)
    for y in (200, 340, 480):
        body += k.rrect(1560, y, 320, 18, 6, wood, INK, 5)
        for i, x in enumerate(range(1580, 1860, 56)):
            body += k.rrect(x, y - 60, 34, 60, 6, [CORAL, TEAL, SUN, PINK, SKY][(i + y) % 5], INK, 4)
    # Hanging lamps: warm cones at night.
    for x in (400, 960, 1500):
        body += k.path(f"M{x} 0 V120", stroke=INK, sw=5)
        body += k.path(f"M{x - 60} 190 Q{x} 90 {x + 60} 190 Z", "#2f4a44" if not night else "#2a2a2a", INK, 6)
        body += k.circle(x, 196, 16, "#fff3b0")
        if night:
            body += k.poly([(x - 50, 200), (x + 50, 200), (x + 260, 900), (x - 260, 900)], "#ffd27a",
                           extra=' opacity="0.14"')
    # The counter across the bottom, with the espresso machine and cups.
    body += k.rrect(-10, 720, W + 20, 40, 10, wood_dark, INK, 8)
    body += k.rrect(-10, 756, W + 20, 340, 0, wood, INK, 8)
    for x in range(60, W, 240):
        body += k.rrect(x, 800, 180, 240, 16, wood_dark, extra=' opacity="0.6"')
    body += k.rrect(1240, 560, 260, 170, 20, "#b8c0c8", INK, 7) + k.rrect(1270, 600, 200, 40, 10, "#5a6470")
    body += k.rrect(1300, 650, 30, 40, 6, INK) + k.rrect(1410, 650, 30, 40, 6, INK)
    for i, x in enumerate((300, 360, 700)):
        body += cup(x, 700, 22, [CREAM, CORAL, TEAL][i])
    body += k.rrect(880, 640, 70, 90, 12, "#d8f2e8", INK, 5) + k.ellipse(915, 630, 60, 40, "#4fae6a", INK, 5)
    if night:
        body += k.rrect(0, 0, W, H, 0, "#100828", extra=' opacity="0.25"')
    return back("CafeNight" if night else "Cafe", body, d)


def street():
    d = k.linear("sky", [(0, "#7fd0ff"), (1, "#dff3ff")])
    body = k.rrect(0, 0, W, H, 0, "url(#sky)")
    for x, y, s in ((200, 90, 300), (900, 60, 380), (1500, 130, 260)):
        body += k.cloud(x, y, s, "#ffffff", 0.9)
    body += skyline(W, 560, Lcg(51), "#a9c3ea", "#c3d6f2", lit=0.0, tallest=300)
    # A row of shop fronts with awnings.
    x, i = -30, 0
    colours = [("#f6c4a0", CORAL), ("#c8e6c0", TEAL), ("#f8e3a0", "#e0902a"), ("#d6c8f0", "#8a5ad0"),
               ("#f0c0d0", "#e0507a")]
    while x < W:
        wall, awn = colours[i % 5]
        bw = 420
        # An upper storey with two windows and a ledge, then the shop front.
        top = 110 + (i % 3) * 25
        body += k.rrect(x, top, bw, 200, 0, trim(wall, 0.12), INK, 7)
        body += k.rrect(x - 8, top - 10, bw + 16, 24, 6, trim(wall, 0.3), INK, 6)
        for wx in (x + 70, x + 250):
            wy = top + 40
            body += k.rrect(wx, wy, 100, 90, 10, "#8fd0f0", INK, 6)
            body += k.path(f"M{wx + 50} {wy} V{wy + 90}", stroke=INK, sw=5)
            body += k.rrect(wx - 10, wy + 86, 120, 14, 5, trim(wall, 0.3), INK, 5)
        body += k.rrect(x, 300, bw, 520, 0, wall, INK, 7)
        body += k.rrect(x + 40, 560, 160, 260, 10, "#7fb8e0", INK, 6) + k.rrect(x + 240, 520, 140, 300, 10,
                                                                              "#6a4a3a", INK, 6)
        body += k.circle(x + 360, 680, 8, SUN)
        for j in range(6):  # striped awning
            body += k.path(f"M{x + j * bw / 6} 430 h{f(bw / 6)} l{f(-10)} 70 h{f(-bw / 6)} Z",
                           awn if j % 2 == 0 else CREAM, INK, 5)
        body += k.rrect(x + 80, 330, bw - 160, 70, 12, CREAM, INK, 5)
        x += bw
        i += 1
    # Pavement and road.
    body += k.rrect(-10, 820, W + 20, 90, 0, "#c9c2cf", INK, 6)
    for x in range(0, W, 140):
        body += k.path(f"M{x} 820 V910", stroke="#a9a2b0", sw=4)
    body += k.rrect(-10, 906, W + 20, 180, 0, "#4a4658", INK, 6)
    for x in range(40, W, 240):
        body += k.rrect(x, 985, 130, 16, 8, CREAM)
    for x in (260, 1260):  # street lamps
        body += k.rrect(x, 380, 16, 445, 8, "#3b3a5c") + k.circle(x + 8, 372, 26, "#fff3b0", INK, 5)
    return back("Street", body, d)


def rooftop():
    d = k.linear("dusk", [(0, "#3a2a7a"), (0.5, "#c0508a"), (0.8, "#ff8a5a"), (1, "#ffc07a")])
    body = k.rrect(0, 0, W, H, 0, "url(#dusk)")
    body += stars(W, 360, Lcg(61), 60)
    body += k.circle(1450, 560, 120, "#ffe0a0", extra=' opacity="0.9"')
    body += skyline(W, 760, Lcg(63), "#6a3a7a", "#7a4a8a", lit=0.3, tallest=360)
    body += skyline(W, 800, Lcg(65), "#3a2250", None, lit=0.35, tallest=260)
    # The roof: floor, a water tank, a door hut and a fence.
    body += k.rrect(-10, 800, W + 20, 290, 0, "#5a4a6a", INK, 7)
    for x in range(0, W, 160):
        body += k.path(f"M{x} 800 L{x - 200} 1080", stroke="#4a3a5a", sw=4)
    body += k.rrect(1520, 330, 240, 220, 30, common.PALETTE["steel"], INK, 8)
    body += k.rrect(1536, 360, 208, 12, 6, common.PALETTE["stone"], extra=' opacity="0.6"')
    for x in (1540, 1740):
        body += k.path(f"M{x} 550 V800", stroke=INK, sw=12)
    body += k.path(f"M-10 700 H{W + 10}", stroke="#2a1a38", sw=10)
    for x in range(20, W, 70):
        body += k.path(f"M{x} 700 V800", stroke="#2a1a38", sw=7)
    # The stairway's hut with its lit door, a bench and a few pots: where friends meet after a run.
    body += k.rrect(120, 420, 320, 400, 12, common.PALETTE["slate"], INK, 8)
    body += k.rrect(230, 560, 110, 240, 8, common.PALETTE["lemon"], INK, 6)
    body += k.poly([(230, 800), (340, 800), (420, 1080), (150, 1080)], common.PALETTE["lemon"],
                   extra=' opacity="0.18"')
    body += k.circle(320, 690, 8, CORAL) + k.path("M100 420 H460", stroke=INK, sw=12)
    body += k.rrect(1000, 860, 360, 28, 10, common.shade(common.PALETTE["amber"], 0.3), INK, 6)
    body += k.rrect(1000, 820, 360, 24, 10, common.shade(common.PALETTE["amber"], 0.3), INK, 6)
    for x in (1030, 1310):
        body += k.rrect(x, 886, 22, 70, 6, INK)
    for x, leaf in ((560, common.PALETTE["mint"]), (1480, common.PALETTE["teal"])):
        body += k.rrect(x, 860, 100, 90, 14, CORAL, INK, 6)
        for a in (-40, -10, 20, 50):
            body += k.ellipse(x + 50 + a * 0.8, 840, 24, 50, common.shade(leaf, 0.2), INK, 4,
                              extra=f' transform="rotate({a} {x + 50} 880)"')
    lights = [(x, 120 + 60 * math.sin(x / W * math.pi * 2) ** 2) for x in range(-20, W + 40, 48)]
    body += k.poly(lights, stroke=INK, sw=4, closed=False)
    for i, (x, y) in enumerate(lights[1::2]):
        body += k.circle(x, y + 14, 11, [SUN, CORAL, TEAL, PINK][i % 4], INK, 3)
    return back("Rooftop", body, d)


def studio():
    body = k.rrect(0, 0, W, H, 0, "#2a2440")
    for i, x in enumerate(range(0, W, 160)):  # acoustic foam panels
        for j, y in enumerate(range(40, 620, 145)):
            c = ["#3a3458", "#342e50"][(i + j) % 2]
            body += k.rrect(x + 10, y, 140, 130, 14, c, "#1e1a30", 4)
            for t in range(3):
                body += k.path(f"M{x + 30 + t * 40} {y + 15} V{y + 115}", stroke="#2a2444", sw=8)
    # The window into the booth, with a microphone behind it.
    body += k.rrect(620, 120, 680, 380, 24, "#1a3a4a", INK, 10)
    body += k.rrect(640, 140, 640, 340, 16, "#244e60") + k.path("M680 170 L800 290", stroke="#ffffff", sw=12,
                                                               extra=' opacity="0.2"')
    body += k.path("M960 480 V330", stroke=INK, sw=10) + k.rrect(930, 250, 60, 100, 30, "#8a8aa0", INK, 6)
    # The "on air" light over the booth, lit.
    body += k.rrect(840, 40, 240, 64, 12, "#3a1420", INK, 6)
    body += k.lettering_fit("ON AIR", 960, 54, 200, 36, "#ff5a6a", outline="#3a1420", weight=0.18, slant=0)
    # Speakers either side.
    for x in (300, 1460):
        body += k.rrect(x, 260, 160, 300, 18, "#1e1a2c", INK, 8)
        body += k.circle(x + 80, 330, 34, "#3a3450", INK, 6) + k.circle(x + 80, 460, 58, "#3a3450", INK, 6)
        body += k.circle(x + 80, 460, 20, "#5a5470")
    # The mixing desk: faders and glowing meters.
    body += k.path(f"M-10 700 L{W + 10} 700 L{W + 10} 1090 L-10 1090 Z", "#1a1626", INK, 8)
    body += k.path("M160 640 H1760 L1860 760 H60 Z", "#4a4460", INK, 8)
    for i, x in enumerate(range(220, 1720, 70)):
        body += k.rrect(x, 660, 14, 80, 7, "#1a1626") + k.rrect(x - 12, 680 + (i * 37) % 50, 38, 18, 5, CREAM, INK, 3)
        lvl = 2 + (i * 5) % 7
        for s in range(lvl):
            c = TEAL if s < 4 else SUN if s < 6 else CORAL
            body += k.rrect(x - 4, 620 - s * 14, 22, 10, 2, c)
    body += k.rrect(1500, 770, 260, 160, 14, "#0e1a24", INK, 6)
    wave = [(1520 + t * 2.2, 850 + 40 * math.sin(t / 8) * math.sin(t / 31)) for t in range(0, 101)]
    body += k.poly(wave, stroke=TEAL, sw=4, closed=False)
    return back("Studio", body)


def rain():
    rng = Lcg(71)
    body = k.rrect(0, 0, W, H, 0, "#3a4a6a", extra=' opacity="0.18"')
    for _ in range(260):
        x, y, l = rng.uniform(-100, W), rng.uniform(-100, H), rng.uniform(40, 110)
        body += k.path(f"M{f(x)} {f(y)} l{f(-l * 0.25)} {f(l)}", stroke="#cfe0ff", sw=rng.uniform(2, 4),
                       extra=f' opacity="{f(rng.uniform(0.35, 0.7))}"')
    for _ in range(40):
        x, y = rng.uniform(0, W), rng.uniform(900, H)
        body += k.ellipse(x, y, 18, 5, "none", "#cfe0ff", 2, extra=' opacity="0.5"')
    return image("Rain", W, H, body)


def vignette():
    d = k.radial("v", [(0, "#000000", 0), (0.55, "#000000", 0), (0.8, "#0a0614", 0.45), (1, "#0a0614", 0.85)],
                 r=0.72)
    return image("Vignette", W, H, k.rrect(0, 0, W, H, 0, "url(#v)"), d)


def flash():
    d = k.radial("fl", [(0, "#ffffff", 1), (0.35, "#fffbe8", 0.9), (1, "#ffffff", 0.55)], r=0.8)
    body = k.rrect(0, 0, W, H, 0, "url(#fl)")
    for i in range(18):
        a = math.radians(i * 20 + 5)
        body += k.poly([(960, 540), (960 + 1500 * math.cos(a - 0.04), 540 + 1500 * math.sin(a - 0.04)),
                        (960 + 1500 * math.cos(a + 0.04), 540 + 1500 * math.sin(a + 0.04))], "#ffffff",
                       extra=' opacity="0.5"')
    return image("Flash", W, H, body, d)


def key():
    s = 200
    body = k.circle(100, 100, 92, SUN, extra=' opacity="0.25"')
    body += k.group(
        k.circle(70, 128, 46, "#e0a030", INK, 7) + k.circle(70, 128, 20, "none", INK, 7) +
        k.path("M112 116 H226 V140 H112 Z", "#e0a030", INK, 7) +
        k.path("M176 140 V172 H196 V140 M206 140 V162 H224 V140", "#e0a030", INK, 6) +
        k.path("M120 122 H214", stroke="#fff3b0", sw=5, extra=' opacity="0.7"'),
        "translate(100 100) scale(0.78) translate(-128 -128) rotate(-30 128 128)")
    body += k.sparkle(160, 40, 14, "#ffffff") + k.sparkle(36, 160, 10, "#ffffff")
    return image("Key", s, s, body, sheet="Story/Images/Items")


def photo():
    """A snapshot of two friends on a roof at sunset, taped at the top."""
    w, h = 480, 360
    px, py, pw, ph = 34, 32, w - 80, 254
    body = k.rrect(14, 16, w - 24, h - 24, 10, "#000000", extra=' opacity="0.3"')
    body += k.rrect(8, 8, w - 24, h - 24, 10, "#fbf7ee", INK, 6)
    d = k.linear("ph", [(0, "#ff9a6b"), (1, "#ffd86b")])
    d += f'<clipPath id="pic">{k.rrect(px, py, pw, ph, 4, "#fff")}</clipPath>'
    scene = k.rrect(px, py, pw, ph, 4, "url(#ph)") + k.circle(px + pw * 0.5, py + ph * 0.62, 70, "#fff3b0")
    scene += k.group(skyline(pw, ph, Lcg(81), "#7a3a6a", None, lit=0.0, tallest=110), f"translate({px} {py})")
    # Two friends in silhouette, one with an arm up.
    for x, up in ((px + pw * 0.38, False), (px + pw * 0.62, True)):
        top = py + ph - 86
        scene += k.circle(x, top, 22, "#3a2250") + k.rrect(x - 27, top + 22, 54, 70, 20, "#3a2250")
        if up:
            scene += k.path(f"M{f(x + 18)} {f(top + 32)} L{f(x + 48)} {f(top - 18)}", stroke="#3a2250", sw=15)
    body += f'<g clip-path="url(#pic)">{scene}</g>' + k.rrect(px, py, pw, ph, 4, "none", INK, 4)
    body += k.path(f"M110 {py + ph + 32} Q180 {py + ph + 18} 260 {py + ph + 34} T380 {py + ph + 26}",
                   stroke="#4a5aa0", sw=5)
    body += k.rrect(w / 2 - 60, 0, 120, 32, 4, "#f8e8a0", extra=f' opacity="0.85" transform="rotate(-4 {w / 2} 16)"')
    return image("Photo", w, h, body, d, sheet="Story/Images/Items")


# ----------------------------------------------------------------------------------------------- the story screen
# Drawn at the size the story scene lays them out on the 1920 × 1080 canvas; the sliced ones keep their corners in
# their borders, so a longer choice or a smaller close button stretches only the flat middle.

def widget(name, w, h, body, defs="", border=None):
    return k.picture(f"Story/UI/{name}", w, h, body, defs, sheet="Story/UI/Widgets", border=border)


def dialogue_box():
    """Dark and quiet, so the line reads on it: a dusk body, a violet rim with a lighter line inside, and a coral
    rule along the top edge that the name plate sits on."""
    w, h = 1600, 260
    body = k.rrect(5, 12, w - 10, h - 14, 40, NIGHT)  # the drop under the box
    body += k.rrect(5, 5, w - 10, h - 16, 40, DUSK, INK, 8)
    body += k.rrect(16, 16, w - 32, h - 38, 30, "none", PANEL, 6)
    body += k.rrect(24, 24, w - 48, h - 54, 24, "none", PANEL_HI, 2, extra=' stroke-opacity="0.4"')
    body += k.rrect(60, 5, w - 120, 8, 4, CORAL)
    return widget("DialogueBox", w, h, body, border=[56, 56, 56, 56])


def name_plate():
    w, h = 360, 76
    body = k.rrect(5, 10, w - 10, h - 13, 22, PANEL_RIM, INK, 6)
    body += k.rrect(5, 4, w - 10, h - 13, 22, PANEL, INK, 6)
    body += k.rrect(22, 12, w - 44, 8, 4, PANEL_HI, extra=' opacity="0.6"')
    body += k.circle(28, h / 2 - 2, 7, CORAL, INK, 3)
    return widget("NamePlate", w, h, body, border=[44, 26, 44, 26])


# The menu buttons' icons, drawn into a 40 × 40 badge at the button's left.
def icon(kind, cx, cy):
    ink = lambda d, w=9: k.path(d, stroke=INK, sw=w) + k.path(d, stroke=CREAM, sw=w - 5)  # noqa: E731
    if kind == "Log":  # a speech bubble with two lines in it: what was said
        bubble = (f"M{f(cx - 13)} {f(cy - 11)} H{f(cx + 13)} V{f(cy + 6)} H{f(cx - 2)} L{f(cx - 9)} {f(cy + 13)} "
                  f"V{f(cy + 6)} H{f(cx - 13)} Z")
        return (k.path(bubble, CREAM, INK, 4) + k.path(f"M{f(cx - 7)} {f(cy - 4)} H{f(cx + 7)}", stroke=INK, sw=3) +
                k.path(f"M{f(cx - 7)} {f(cy + 1)} H{f(cx + 3)}", stroke=INK, sw=3))
    if kind == "Items":  # a satchel
        return (k.rrect(cx - 12, cy - 6, 24, 18, 5, CREAM, INK, 4) +
                k.path(f"M{f(cx - 6)} {f(cy - 6)} Q{f(cx)} {f(cy - 18)} {f(cx + 6)} {f(cy - 6)}", stroke=INK, sw=4) +
                k.rrect(cx - 3, cy - 1, 6, 6, 2, SUN, INK, 2))
    if kind == "Auto":  # play
        return k.poly([(cx - 7, cy - 11), (cx + 11, cy), (cx - 7, cy + 11)], CREAM, INK, 4)
    if kind == "Skip":  # fast forward
        return (k.poly([(cx - 13, cy - 10), (cx + 1, cy), (cx - 13, cy + 10)], CREAM, INK, 4) +
                k.poly([(cx - 1, cy - 10), (cx + 13, cy), (cx - 1, cy + 10)], CREAM, INK, 4))
    # Menu: three bars
    return "".join(ink(f"M{f(cx - 10)} {f(cy + dy)} H{f(cx + 10)}", 8) for dy in (-8, 0, 8))


MENU_BADGES = {"Log": TEAL, "Items": SUN, "Auto": common.PALETTE["mint"], "Skip": SKY, "Menu": CORAL}
MENU_W, MENU_H = 164, 64


def menu_button(kind, on=False):
    """A small violet pill with its icon in a coloured badge at the left; the scene writes the label over the rest.
    On (autoplay running), the face turns teal."""
    w, h = MENU_W, MENU_H
    body = k.rrect(4, 9, w - 8, h - 12, 24, TEAL_LIP if on else PANEL_RIM, INK, 5)
    body += k.rrect(4, 4, w - 8, h - 12, 24, TEAL if on else PANEL, INK, 5)
    body += k.rrect(52, 11, w - 74, 6, 3, PANEL_HI, extra=' opacity="0.6"')
    body += k.circle(30, h / 2 - 2, 20, MENU_BADGES[kind], INK, 4)
    body += icon(kind, 30, h / 2 - 2)
    return widget(f"Menu{kind}{'On' if on else ''}", w, h, body)


def next_arrow():
    """The advance marker: a fat amber arrow pointing down, with the ink line and a shine."""
    w, h = 48, 44
    body = k.poly([(6, 8), (42, 8), (24, 38)], SUN_LIP, INK, 5)
    body += k.poly([(6, 5), (42, 5), (24, 34)], SUN, INK, 5)
    body += k.path("M14 11 H30", stroke=CREAM, sw=4, extra=' opacity="0.7"')
    return widget("NextArrow", w, h, body)


def pill(name, w, h, face, lip, border):
    return widget(name, w, h, k.pill_button(w, h, face, lip, CREAM, sw=6), border=border)


def choice_button():
    """A wide violet bar with a lip; the option's text sits on its flat middle."""
    w, h = 900, 72
    body = k.rrect(4, 10, w - 8, h - 13, 26, PANEL_RIM, INK, 6)
    body += k.rrect(4, 4, w - 8, h - 13, 26, PANEL, INK, 6)
    body += k.rrect(30, 12, w - 60, 7, 3.5, PANEL_HI, extra=' opacity="0.55"')
    body += k.poly([(24, 26), (36, 34), (24, 42)], SUN, INK, 3)  # a small pointer at the left
    return widget("Choice", w, h, body, border=[48, 30, 40, 30])


def banner():
    """The question over a choice's options: a dusk plate with the coral rule, so it reads on a bright background."""
    w, h = 900, 84
    body = k.rrect(5, 11, w - 10, h - 14, 28, NIGHT)
    body += k.rrect(5, 5, w - 10, h - 14, 28, DUSK, INK, 6)
    body += k.rrect(40, 5, w - 80, 7, 3.5, CORAL)
    body += k.rrect(16, 16, w - 32, h - 38, 18, "none", PANEL, 3)
    return widget("Banner", w, h, body, border=[40, 32, 40, 32])


def taken_mark():
    """The mark on an option the player took before: a gold star."""
    s = 32
    return widget("Taken", s, s, k.star(s / 2, s / 2 + 1, 14, common.PALETTE["gold"], stroke=INK, sw=3))


def save_entry():
    w, h = 1120, 80
    body = k.rrect(4, 9, w - 8, h - 12, 20, NIGHT, INK, 5)
    body += k.rrect(4, 4, w - 8, h - 12, 20, DUSK, INK, 5)
    body += k.rrect(20, 11, w - 40, 5, 2.5, PANEL_HI, extra=' opacity="0.5"')
    body += k.rrect(4, 4, 16, h - 12, 8, TEAL, INK, 5)
    return widget("SaveEntry", w, h, body, border=[36, 26, 28, 26])


def item_frame():
    """The frame the chosen item's big picture sits in: a cream card with the ink line."""
    w, h = 300, 240
    body = k.rrect(6, 12, w - 12, h - 16, 24, common.PALETTE["cream"], INK, 6)
    body += k.rrect(6, 6, w - 12, h - 16, 24, CREAM, INK, 6)
    body += k.rrect(22, 22, w - 44, h - 48, 14, "none", common.PALETTE["cream"], 4)
    return widget("ItemFrame", w, h, body, border=[40, 40, 40, 40])


def item_slot():
    s = 120
    body = k.rrect(5, 9, s - 10, s - 12, 22, PANEL_RIM, INK, 5)
    body += k.rrect(5, 5, s - 10, s - 12, 22, DUSK, INK, 5)
    body += k.rrect(16, 16, s - 32, s - 34, 14, "none", PANEL, 3)
    return widget("ItemSlot", s, s, body, border=[30, 30, 30, 30])


def spinner():
    """The loading mark the story turns while a scene loads: a record with a note on its label."""
    s = 80
    body = k.circle(40, 40, 34, NIGHT, INK, 5)
    for r in (26, 20):
        body += k.circle(40, 40, r, "none", PANEL, 2)
    body += k.path("M40 8 A32 32 0 0 1 72 40", stroke=CREAM, sw=4, extra=' opacity="0.5"')
    body += k.circle(40, 40, 12, CORAL, INK, 3) + k.circle(40, 40, 3, INK)
    return widget("Spinner", s, s, body)


def locked_veil():
    """Laid over a story card that is still shut: the card dimmed under a veil with the card's rounded corners, and
    a padlock over its middle (the scene writes what opens it under the lock)."""
    w, h = 320, 400
    body = k.rrect(4, 4, w - 8, h - 8, 28, INK, extra=' opacity="0.62"')
    cx, cy = w / 2, 150
    body += k.path(f"M{f(cx - 30)} {f(cy)} V{f(cy - 22)} A30 30 0 0 1 {f(cx + 30)} {f(cy - 22)} V{f(cy)}",
                   stroke=INK, sw=22) + \
        k.path(f"M{f(cx - 30)} {f(cy)} V{f(cy - 22)} A30 30 0 0 1 {f(cx + 30)} {f(cy - 22)} V{f(cy)}",
               stroke=common.PALETTE["stone"], sw=11)
    body += k.rrect(cx - 50, cy - 6, 100, 80, 16, SUN, INK, 6)
    body += k.rrect(cx - 38, cy + 4, 76, 8, 4, CREAM, extra=' opacity="0.6"')
    body += k.circle(cx, cy + 32, 10, INK) + k.rrect(cx - 4, cy + 34, 8, 22, 4, INK)
    return widget("LockedVeil", w, h, body)


def tutorial_sign(word, colour):
    """The tutorial's flash when an action is pressed: the word in the game's fat lettering on a dark pill, in the
    colour of what the action meets (red enemies are attacked, violet traps dodged)."""
    w, h = 300, 96
    body = k.rrect(5, 11, w - 10, h - 14, 36, NIGHT)
    body += k.rrect(5, 5, w - 10, h - 14, 36, DUSK, INK, 6)
    body += k.lettering_fit(word, w / 2, 18, w - 44, 50, colour, outline=INK, weight=0.3, slant=-8, spacing=0.04)
    return k.picture(f"Tutorial/{word.title().rstrip('!')}Sign", w, h, body, sheet="Tutorial/Signs")


def widgets():
    out = [dialogue_box(), name_plate()] + [menu_button(n) for n in MENU_BADGES] + [menu_button("Auto", on=True)]
    out += [next_arrow()]
    out += [tutorial_sign("ATTACK!", common.PALETTE["enemy"]), tutorial_sign("DODGE!", common.PALETTE["trap"])]
    out += [locked_veil(), choice_button(), banner(), taken_mark(), save_entry(), item_frame(), item_slot(), spinner()]
    # Panel buttons: coral for going on, teal for closing, rose for deleting; 80 tall, sliced to any width.
    out += [pill("Button", 400, 80, CORAL, CORAL_LIP, [34, 28, 34, 28]),
            pill("ButtonClose", 300, 80, TEAL, TEAL_LIP, [34, 28, 34, 28]),
            pill("ButtonDelete", 300, 80, common.PALETTE["enemy"], common.shade(common.PALETTE["enemy"], 0.35),
                 [34, 28, 34, 28])]
    return out


def build(out):
    k.emit(out, sprites())


def sprites():
    return [cafe(False), cafe(True), street(), rooftop(), studio(), rain(), vignette(), flash(), key(), photo()] + widgets()
