"""The front end's art: logo, title logo, panels and buttons (nine-sliced), the loading screen, the hub, the mode
cards, the song page frame, arrows, page dots, toggles, sliders, the drop-down and the result's back and record disk
(the title's backdrop, with the cast on it, is in menus.py).

Each sprite is drawn at the size it has on the 1920 × 1080 canvas, so a nine-slice border in the sprite file is
the same number of pixels in the picture."""

import math

import _frontkit as k
from common import PALETTE as P, light, shade
from _frontkit import INK, f

# The front end's colours, all from the game's palette: night and dusk behind, violet panels, paper and cream
# faces, and the warm accents the stage's buttons use.
NIGHT = P["night"]
DUSK = P["dusk"]
PANEL = P["violet"]
PANEL_RIM = P["dusk"]
PANEL_HI = light(P["violet"], 0.45)
CREAM = P["paper"]
CREAM_RIM = P["cream"]
CORAL = P["coral"]
CORAL_LIP = shade(P["coral"], 0.35)
TEAL = P["teal"]
TEAL_LIP = shade(P["teal"], 0.35)
SUN = P["amber"]
SUN_LIP = shade(P["amber"], 0.35)
PINK = P["rose"]
SKY = P["sky"]
GREY = P["stone"]
GREY_LIP = P["slate"]
WOOD = shade(P["amber"], 0.3)
LEAF = shade(P["mint"], 0.25)


# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py"]

class Lcg:
    """A small random sequence of our own, so windows and stars land in the same places on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2 ** 32

    def uniform(self, a, b):
        return a + (b - a) * self.next()


def sprite(name, w, h, body, defs="", border=None, exact=False, over=""):
    return k.picture(name, w, h, body, defs, border=border, exact=exact, over=over)


# ----------------------------------------------------------------------------------------------- scenery

def sky(w, h, stops, id_="sky"):
    return k.linear(id_, stops), k.rrect(0, 0, w, h, 0, f"url(#{id_})")


def skyline(w, base, rng, colour, window, lit=0.35, tallest=420, count=18, window_colour=SUN):
    """A row of buildings standing on y = base, with lit windows."""
    out, x = "", -20.0
    while x < w + 20:
        bw = rng.uniform(70, 170)
        bh = rng.uniform(tallest * 0.35, tallest)
        top = base - bh
        out += k.rrect(x, top, bw, bh + 4, 6, colour)
        if rng.next() < 0.3:  # a roof box or an antenna
            out += k.rrect(x + bw * 0.2, top - 26, bw * 0.3, 30, 3, colour)
        if rng.next() < 0.25:
            out += k.path(f"M{f(x + bw * 0.7)} {f(top)} V{f(top - 60)}", stroke=colour, sw=5)
        for wy in range(int(top + 24), int(base - 30), 38):
            for wx in range(int(x + 14), int(x + bw - 24), 30):
                if rng.next() < lit:
                    out += k.rrect(wx, wy, 14, 20, 3, window_colour, extra=' opacity="0.85"')
                elif window:
                    out += k.rrect(wx, wy, 14, 20, 3, window, extra=' opacity="0.5"')
        x += bw + rng.uniform(-10, 16)
    return out


def stars(w, h, rng, n, colour=CREAM):
    out = ""
    for _ in range(n):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(1.2, 3.2)
        out += k.circle(x, y, r, colour, extra=f' opacity="{f(rng.uniform(0.35, 0.9))}"')
    for _ in range(n // 12):
        out += k.sparkle(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(8, 16), colour)
    return out


def beat_road(w, top, h, colour, line):
    """The runner's road: a band with dashes on the beat."""
    out = k.rrect(-10, top, w + 20, h, 0, colour) + k.rrect(-10, top, w + 20, 8, 0, INK, extra=' opacity="0.5"')
    for x in range(0, w, 160):
        out += k.rrect(x + 20, top + h * 0.45, 90, 12, 6, line)
    return out


def emblem(cx, cy, r):
    """The game's mark: a disk with a running beat line and a note."""
    wave = []
    for i in range(0, 41):
        t = i / 40
        x = cx - r * 0.7 + t * r * 1.4
        amp = math.sin(t * math.pi * 4) * r * 0.28 * math.sin(t * math.pi)
        wave.append((x, cy + amp))
    return (k.circle(cx, cy + r * 0.06, r, INK) + k.circle(cx, cy, r, CORAL, INK, r * 0.06) +
            k.circle(cx, cy, r * 0.78, "none", CREAM, r * 0.05, extra=' opacity="0.5"') +
            k.poly(wave, stroke=INK, sw=r * 0.2, closed=False) + k.poly(wave, stroke=CREAM, sw=r * 0.1, closed=False) +
            k.note(cx + r * 0.38, cy - r * 0.18, r * 0.3, SUN))


# ----------------------------------------------------------------------------------------------- sprites

def logo():
    w, h = 640, 320
    body = emblem(160, 160, 120)
    body += k.lettering_fit("CADENCE", 455, 126, 330, 64, CREAM, weight=0.22, slant=-8)
    body += k.rrect(312, 214, 286, 10, 5, CORAL, extra=' opacity="0.9"')
    return sprite("UI/Logo", w, h, body)


def title_logo():
    w, h = 1000, 300
    body = emblem(120, 130, 92)
    body += k.lettering_fit("CADENCE", 600, 48, 740, 150, SUN, weight=0.2, slant=-12, shadow=CORAL_LIP)
    for x, y, r in ((975, 40, 22), (930, 250, 15), (250, 250, 12), (520, 30, 14)):
        body += k.sparkle(x, y, r, CREAM)
    body += k.rrect(410, 228, 380, 50, 25, CORAL, INK, 5)
    body += k.lettering_fit("RUN ON THE BEAT", 600, 240, 340, 24, CREAM, weight=0.2, slant=0, spacing=0.1)
    return sprite("UI/TitleLogo", w, h, body)


def hub_back():
    w, h = 1920, 1080
    d, body = sky(w, h, [(0, SKY), (0.6, light(SKY, 0.55)), (1, CREAM)])
    rng = Lcg(5)
    for i in range(6):
        body += k.cloud(rng.uniform(-100, w - 200), rng.uniform(60, 380), rng.uniform(220, 420), CREAM, 0.85)
    body += skyline(w, 760, Lcg(21), light(P["steel"], 0.45), light(P["steel"], 0.6), lit=0.0, tallest=420)
    body += skyline(w, 820, Lcg(23), P["steel"], light(P["steel"], 0.25), lit=0.08, tallest=330, window_colour=CREAM)
    # Rooftop deck: railing, floor planks, a few potted plants.
    body += k.rrect(-10, 820, w + 20, 270, 0, WOOD) + k.rrect(-10, 820, w + 20, 16, 0, shade(WOOD, 0.35))
    for y in range(860, 1080, 48):
        body += k.rrect(-10, y, w + 20, 4, 0, shade(WOOD, 0.15))
    body += k.rrect(-10, 700, w + 20, 14, 7, P["slate"])
    for x in range(20, w, 90):
        body += k.rrect(x, 700, 10, 122, 5, P["slate"])
    for x in (140, 1700):
        body += k.rrect(x, 740, 110, 90, 14, CORAL, INK, 5)
        for a in (-40, -10, 20, 50):
            body += k.ellipse(x + 55 + a * 0.9, 720, 28, 56, LEAF, INK, 4,
                              extra=f' transform="rotate({a} {f(x + 55)} 760)"')
    # String lights across the deck.
    pts = [(x, 600 + 40 * math.sin(x / w * math.pi * 3) ** 2) for x in range(-20, w + 40, 40)]
    body += k.poly(pts, stroke=P["slate"], sw=4, closed=False)
    for i, (x, y) in enumerate(pts[1::2]):
        body += k.circle(x, y + 14, 12, [SUN, CORAL, TEAL, PINK][i % 4], INK, 3)
    return sprite("UI/HubBack", w, h, body, d, exact=True)


def loading_back():
    w, h = 1920, 1080
    d, body = sky(w, h, [(0, NIGHT), (1, DUSK)])
    for i in range(-6, 26):
        x = i * 120
        body += k.poly([(x, 0), (x + 60, 0), (x + 60 - 400, h), (x - 400, h)], CREAM, extra=' opacity="0.03"')
    rng = Lcg(3)
    for _ in range(26):
        x, y = rng.uniform(40, w - 40), rng.uniform(40, h - 40)
        body += k.group(k.note(x, y, rng.uniform(18, 34), [CORAL, TEAL, SUN, PINK][int(rng.next() * 4)]),
                        opacity=0.35)
    # The night city along the bottom, as on the title, quieter.
    body += skyline(w, 1000, Lcg(13), NIGHT, None, lit=0.2, tallest=220)
    body += beat_road(w, 1000, 80, shade(NIGHT, 0.3), shade(PINK, 0.3))
    return sprite("UI/LoadingBack", w, h, body, d, exact=True)


def result_back():
    w, h = 1920, 1080
    d = k.radial("spot", [(0, PANEL, 1), (0.7, DUSK, 1), (1, NIGHT, 1)], cy=0.4, r=0.75)
    body = k.rrect(0, 0, w, h, 0, "url(#spot)")
    for i in range(24):  # rays from above the record disk
        a = math.radians(i * 15)
        body += k.poly([(960, 420), (960 + 2200 * math.cos(a - 0.05), 420 + 2200 * math.sin(a - 0.05)),
                        (960 + 2200 * math.cos(a + 0.05), 420 + 2200 * math.sin(a + 0.05))],
                       CREAM, extra=' opacity="0.035"')
    rng = Lcg(9)
    for _ in range(70):  # confetti along the edges
        x = rng.uniform(0, w)
        y = rng.uniform(0, 180) if rng.next() < 0.5 else rng.uniform(h - 160, h)
        c = [CORAL, TEAL, SUN, PINK, SKY][int(rng.next() * 5)]
        body += k.rrect(x, y, 26, 12, 3, c, extra=f' transform="rotate({f(rng.uniform(0, 180))} {f(x)} {f(y)})"')
    return sprite("UI/ResultBack", w, h, body, d, exact=True)


def panel():
    # Drawn at the size the menus lay it out at; its borders let a sliced image take any other size.
    w, h = 1200, 800
    return sprite("UI/Panel", w, h, k.panel(w, h, 34, PANEL, PANEL_RIM, PANEL_HI), border=[48, 48, 48, 48])


def popup_panel():
    # Dark like the menus' panels, as the scenes write their texts in paper white.
    w, h = 1100, 500
    body = k.panel(w, h, 36, DUSK, NIGHT, PANEL_HI)
    body += k.path(f"M6 42 Q6 6 42 6 H{w - 42} Q{w - 6} 6 {w - 6} 42 V92 H6 Z", CORAL, INK, 6)
    body += k.rrect(24, 20, w - 48, 14, 7, CREAM, extra=' opacity="0.35"')
    return sprite("UI/PopupPanel", w, h, body, border=[56, 56, 56, 120])


def button(pressed):
    w, h = 400, 110
    return sprite("UI/ButtonPressed" if pressed else "UI/Button", w, h,
                  k.pill_button(w, h, CORAL, CORAL_LIP, CREAM, pressed), border=[52, 44, 52, 44])


def back_button():
    # A teal pill with a chevron at its left; the scene writes "Back" over the rest.
    w, h = 200, 100
    body = k.pill_button(w, h, TEAL, TEAL_LIP, CREAM)
    d = "M42 32 L26 48 L42 64"
    body += k.path(d, stroke=INK, sw=15) + k.path(d, stroke=CREAM, sw=7)
    return sprite("UI/BackButton", w, h, body)


def arrow(right):
    w, h = 120, 160
    d = "M46 44 L78 80 L46 116" if right else "M74 44 L42 80 L74 116"
    body = k.rrect(6, 14, w - 12, h - 18, 40, SUN_LIP, INK, 6) + k.rrect(6, 6, w - 12, h - 18, 40, SUN, INK, 6)
    body += k.rrect(24, 16, w - 48, 10, 5, CREAM, extra=' opacity="0.6"')
    body += k.path(d, stroke=INK, sw=22) + k.path(d, stroke=CREAM, sw=11)
    return sprite("UI/ArrowRight" if right else "UI/ArrowLeft", w, h, body)


def page_dot(on):
    s = 40
    body = (k.circle(20, 20, 15, SUN, INK, 4) + k.circle(15, 15, 4.5, CREAM, extra=' opacity="0.8"')) if on else \
        k.circle(20, 20, 11, GREY, INK, 4)
    return sprite("UI/PageDotOn" if on else "UI/PageDot", s, s, body)


def toggle(on):
    w, h = 128, 64
    body = k.rrect(3, 3, w - 6, h - 6, 29, TEAL if on else GREY_LIP, INK, 6)
    cx = 92 if on else 36
    body += k.circle(cx, 34, 22, INK) + k.circle(cx, 31, 22, CREAM, INK, 5)
    if on:
        body += k.path("M24 32 L34 42 L50 22", stroke=CREAM, sw=7)
    return sprite("UI/ToggleOn" if on else "UI/Toggle", w, h, body)


def slider_back():
    w, h = 480, 32
    body = k.rrect(3, 3, w - 6, h - 6, 13, PANEL_RIM, INK, 5) + k.rrect(10, 8, w - 20, 6, 3, INK,
                                                                     extra=' opacity="0.3"')
    return sprite("UI/SliderBack", w, h, body, border=[16, 12, 16, 12])


def slider_fill():
    w, h = 480, 32
    body = k.rrect(3, 3, w - 6, h - 6, 13, TEAL, INK, 5) + k.rrect(12, 8, w - 24, 5, 2.5, CREAM,
                                                                extra=' opacity="0.5"')
    return sprite("UI/SliderFill", w, h, body, border=[16, 12, 16, 12])


def slider_handle():
    s = 64
    body = k.circle(32, 35, 26, SUN_LIP, INK, 5) + k.circle(32, 30, 26, SUN, INK, 5)
    body += k.circle(32, 30, 9, CREAM, extra=' opacity="0.9"')
    return sprite("UI/SliderHandle", s, s, body)


def dropdown():
    w, h = 480, 88
    body = k.rrect(3, 7, w - 6, h - 10, 22, NIGHT) + k.rrect(3, 3, w - 6, h - 12, 22, DUSK, INK, 6)
    body += k.rrect(14, 12, w - 110, 8, 4, PANEL_HI, extra=' opacity="0.45"')
    body += k.rrect(w - 84, 14, 64, h - 34, 14, CORAL, INK, 4)
    body += k.path(f"M{w - 66} 32 L{w - 52} 50 L{w - 38} 32", stroke=CREAM, sw=7)
    return sprite("UI/Dropdown", w, h, body, border=[32, 32, 96, 32])


def loading_bar_frame():
    w, h = 1200, 60
    body = k.rrect(3, 7, w - 6, h - 10, 24, INK, extra=' opacity="0.4"')
    body += k.rrect(3, 3, w - 6, h - 10, 24, "none", INK, 10) + k.rrect(3, 3, w - 6, h - 10, 24, "none", CREAM, 5)
    return sprite("UI/LoadingBarFrame", w, h, body, border=[32, 24, 32, 24])


def loading_bar_fill():
    w, h = 1180, 40
    d = k.linear("fill", [(0, TEAL), (1, SKY)], 0, 0, 1, 0)
    body = k.rrect(0, 0, w, h, 18, "url(#fill)")
    for x in range(-40, w + 40, 48):  # running stripes
        body += k.poly([(x, 0), (x + 22, 0), (x + 2, h), (x - 20, h)], CREAM, extra=' opacity="0.18"')
    body += k.rrect(10, 6, w - 20, 6, 3, CREAM, extra=' opacity="0.45"')
    return sprite("UI/LoadingBarFill", w, h, f'<clipPath id="bar">{k.rrect(0, 0, w, h, 18, "#fff")}</clipPath>'
                  f'<g clip-path="url(#bar)">{body}</g>', d)


def song_page_frame():
    w = h = 256
    body = k.rrect(4, 4, w - 8, h - 8, 40, "none", INK, 14) + k.rrect(4, 4, w - 8, h - 8, 40, "none", SUN, 7)
    body += k.rrect(20, 20, w - 40, h - 40, 26, "none", CREAM, 3, extra=' opacity="0.6"')
    for cx, cy in ((28, 28), (w - 28, 28), (28, h - 28), (w - 28, h - 28)):
        body += k.star(cx, cy, 20, CORAL, stroke=INK, sw=4)
    return sprite("UI/SongPageFrame", w, h, body, border=[72, 72, 72, 72])


def record_disk():
    s = 512
    c = s / 2
    # A vinyl ring: grooves from the rim in to the label, whose window (radius 170) stays open for the song's art.
    ring = f'M{c - 254} {c} A254 254 0 1 0 {c + 254} {c} A254 254 0 1 0 {c - 254} {c} Z M{c - 170} {c} ' \
           f'A170 170 0 1 1 {c + 170} {c} A170 170 0 1 1 {c - 170} {c} Z'
    body = k.path(ring, NIGHT, extra=' fill-rule="evenodd"')
    for r in range(184, 250, 9):
        body += k.circle(c, c, r, "none", DUSK, 2)
    body += k.path(f"M{c - 200} {c - 120} A234 234 0 0 1 {c - 60} {c - 226}", stroke=CREAM, sw=10,
                   extra=' opacity="0.18"')
    body += k.path(f"M{c + 200} {c + 120} A234 234 0 0 1 {c + 60} {c + 226}", stroke=CREAM, sw=10,
                   extra=' opacity="0.12"')
    body += k.circle(c, c, 170, "none", INK, 6) + k.circle(c, c, 253, "none", INK, 4)
    return sprite("UI/RecordDisk", s, s, body)


def mode_card(story):
    """A mode card of the mode selection; the scene writes the mode's name across its middle, on a dark band."""
    w, h = 700, 500
    grad = [(0, light(PINK, 0.45)), (1, P["plum"])] if story else [(0, light(TEAL, 0.45)), (1, P["azure"])]
    d = k.linear("mode", grad)
    d += f'<clipPath id="inside">{k.rrect(6, 6, w - 12, h - 20, 44, "#fff")}</clipPath>'
    inner = k.rrect(0, 0, w, h, 0, "url(#mode)")
    if story:
        # An open book below, a speech bubble with hearts above.
        inner += k.path("M120 330 Q230 290 340 330 V470 Q230 430 120 470 Z", CREAM, INK, 7)
        inner += k.path("M340 330 Q450 290 560 330 V470 Q450 430 340 470 Z", CREAM_RIM, INK, 7)
        for y in (356, 384, 412):
            inner += k.path(f"M150 {y} Q230 {y - 22} 310 {y}", stroke=CREAM_RIM, sw=5)
            inner += k.path(f"M370 {y} Q450 {y - 22} 530 {y}", stroke=light(CREAM_RIM, 0.2), sw=5)
        inner += k.path("M410 40 H610 Q650 40 650 80 V140 Q650 180 610 180 H520 L480 222 L490 180 H410 Q370 180 "
                        "370 140 V80 Q370 40 410 40 Z", CREAM, INK, 7)
        for x in (450, 510, 570):
            inner += k.circle(x, 110, 15, PINK, INK, 4)
        inner += k.sparkle(110, 90, 30, CREAM) + k.sparkle(200, 150, 16, CREAM)
    else:
        # A running track with beat markers below, a star and a note above.
        inner += k.path("M-10 380 Q350 300 710 380 V510 H-10 Z", NIGHT, INK, 7)
        for i, x in enumerate((90, 230, 370, 510)):
            y = 380 - 80 * math.sin((x + 10) / 720 * math.pi) + 40
            inner += k.rrect(x, y, 64, 18, 9, [CORAL, TEAL, SUN, PINK][i], INK, 3)
        inner += k.star(540, 110, 90, SUN, inner=0.5, stroke=INK, sw=7)
        inner += k.note(520, 140, 46, CORAL)
        inner += k.sparkle(120, 80, 28, CREAM) + k.sparkle(220, 140, 14, CREAM)
    inner += k.rrect(-10, 196, w + 20, 112, 0, INK, extra=' opacity="0.45"')
    body = k.rrect(6, 14, w - 12, h - 20, 44, PANEL_RIM)
    body += f'<g clip-path="url(#inside)">{inner}</g>' + k.rrect(6, 6, w - 12, h - 20, 44, "none", INK, 8)
    return sprite("UI/ModeStory" if story else "UI/ModeStage", w, h, body, d)


def build(out):
    k.emit(out, sprites())


def sprites():
    small = [panel(), popup_panel(), button(False), button(True), back_button(), arrow(False), arrow(True),
             page_dot(False), page_dot(True), toggle(False), toggle(True), slider_back(), slider_fill(),
             slider_handle(), dropdown(), loading_bar_frame(), loading_bar_fill(), song_page_frame()]
    for s in small:
        s["sheet"] = "UI/Widgets"
    big = [logo(), title_logo(), record_disk(), mode_card(False), mode_card(True)]
    for s in big:
        s["sheet"] = "UI/Pictures"
    backs = [hub_back(), loading_back(), result_back()]
    return small + big + backs
