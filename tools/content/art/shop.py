"""The shop's art: the shop's back wall, the two view tabs, character tabs, the gauge plate and its segments, the
marks of an owned character and of one still to take, the small buttons and plates, palette sockets, the back of a
draw card, the draw's "complete" ribbon, and for each of the 45 skins a palette preview and a draw card showing the
character in that palette."""

import math

import _frontkit as k
import _figures as figures
from _frontkit import INK, f
from common import PALETTE as P
from common import light, shade
from ui import (CORAL, CORAL_LIP, CREAM, CREAM_RIM, DUSK, NIGHT, PANEL, PANEL_HI, PANEL_RIM, PINK, SUN, SUN_LIP, TEAL,
                TEAL_LIP, WOOD, LEAF, Lcg, emblem, stars)

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/_figures.py", "tools/content/art/ui.py",
           "tools/content/art/characters.py", "content/art/characters.json"]

LETTERS = "ABCDE"


def sprite(name, w, h, body, defs="", sheet="Shop/Widgets", border=None, snap=True):
    return k.picture(name, w, h, body, defs, sheet=sheet, border=border, snap=snap)


def tab(on):
    """A character tab (the character's card is laid over it) and, on, the bright frame laid over the card when
    it is chosen: only a ring, so the card shows through."""
    w = h = 160
    if on:
        body = k.rrect(5, 5, w - 10, h - 10, 26, "none", INK, 14) + k.rrect(5, 5, w - 10, h - 10, 26, "none", SUN, 7)
        for x, y in ((18, 18), (w - 18, h - 18)):
            body += k.sparkle(x, y, 16, CREAM)
        return sprite("Shop/TabOn", w, h, body, border=[40, 40, 40, 40])
    body = k.rrect(4, 9, w - 8, h - 12, 26, PANEL_RIM) + k.rrect(4, 4, w - 8, h - 12, 26, PANEL, INK, 6)
    body += k.rrect(16, 14, w - 32, 8, 4, PANEL_HI, extra=' opacity="0.5"')
    return sprite("Shop/Tab", w, h, body, border=[40, 40, 40, 40])


def gauge_back():
    w, h = 320, 32
    body = k.rrect(3, 6, w - 6, h - 8, 12, INK, extra=' opacity="0.35"')
    body += k.rrect(3, 3, w - 6, h - 8, 12, PANEL_RIM, INK, 5)
    return sprite("Shop/GaugeBack", w, h, body, border=[16, 10, 16, 10])


def gauge_fill():
    # White with a cream lower half, so a scene can tint each gauge its own colour.
    w, h = 56, 24
    body = k.rrect(3, 3, w - 6, h - 6, 7, CREAM, INK, 4) + k.rrect(7, h / 2, w - 14, h / 2 - 5, 3, P["cream"])
    body += k.rrect(9, 6, w - 18, 3, 1.5, CREAM)
    return sprite("Shop/GaugeFill", w, h, body)


CARD_W, CARD_H = 240, 320


def card_back():
    w, h = CARD_W, CARD_H
    body = k.rrect(5, 9, w - 10, h - 12, 22, PANEL_RIM)
    body += k.rrect(5, 5, w - 10, h - 12, 22, NIGHT, INK, 6)
    body += k.rrect(18, 18, w - 36, h - 38, 14, "none", SUN, 4)
    rng = Lcg(91)
    for row in range(7):
        for col in range(5):
            x, y = 36 + col * 40 + (row % 2) * 20, 40 + row * 40
            if 28 < x < w - 28 and 28 < y < h - 36:
                body += k.sparkle(x, y, 5 + rng.next() * 4, PANEL_HI)
    body += emblem(w / 2, h / 2 - 4, 58)
    return sprite("Shop/CardBack", w, h, body, sheet="Shop/Cards")


def palette_letter(x, y, letter, colour, r=26):
    return (k.circle(x, y, r, colour, INK, 5) +
            k.lettering_fit(letter, x, y - r * 0.54, r * 1.15, r * 1.08, CREAM, weight=0.22, slant=0))


def palette_preview(chara, skin):
    """A palette swatch of the inventory: the character as on the stage in that palette, on its colour."""
    w = h = 160
    look = figures.palette(chara, skin)
    d = k.linear("sw", [(0, look["light"]), (1, look["main"])])
    body = k.rrect(4, 8, w - 8, h - 10, 20, PANEL_RIM)
    body += k.rrect(4, 4, w - 8, h - 10, 20, "url(#sw)", INK, 5)
    body += k.ellipse(w / 2, h - 22, 44, 8, INK, extra=' opacity="0.25"')
    body += figures.standing(chara, skin, w / 2 - 6, h - 20, 116)
    body += palette_letter(w - 26, 28, LETTERS[skin], look["accent"], 18)
    return sprite(f"Shop/Palette_Chara0{chara}_{LETTERS[skin]}", w, h, body, d, sheet=f"Shop/Palettes_{chara}",
                  snap=False)


def draw_card(chara, skin):
    """A card the skin draw hands out: the character in the palette drawn, rays behind, its number in stars."""
    w, h = CARD_W, CARD_H
    look = figures.palette(chara, skin)
    d = k.radial("burst", [(0, look["light"], 1), (1, look["main"], 1)], cy=0.42, r=0.7)
    d += f'<clipPath id="cardclip">{k.rrect(5, 5, w - 10, h - 12, 22, "#fff")}</clipPath>'
    cx, cy = w / 2, 140
    inside = k.rrect(0, 0, w, h, 0, "url(#burst)")
    for i in range(12):  # light rays behind the character
        a0, a1 = i * 30, i * 30 + 12
        inside += k.path(f"M{f(cx)} {f(cy)} L{f(cx + 400 * _cos(a0))} {f(cy + 400 * _sin(a0))} "
                         f"L{f(cx + 400 * _cos(a1))} {f(cy + 400 * _sin(a1))} Z", CREAM, extra=' opacity="0.18"')
    body = k.rrect(5, 9, w - 10, h - 12, 22, PANEL_RIM)
    body += f'<g clip-path="url(#cardclip)">{inside}</g>'
    body += k.rrect(5, 5, w - 10, h - 12, 22, "none", INK, 6)
    body += k.rrect(15, 15, w - 30, h - 32, 14, "none", CREAM, 3, extra=' opacity="0.7"')
    body += figures.standing(chara, skin, w / 2 - 6, 252, 200)
    # A ribbon with the character's number of stars, and the palette's letter.
    body += k.path(f"M14 258 H{w - 14} L{w - 26} 281 L{w - 14} 304 H14 L26 281 Z", look["accent"], INK, 5)
    for i in range(chara):
        x = w / 2 + (i - (chara - 1) / 2) * 20
        body += k.star(x, 281, 8.5, SUN, stroke=INK, sw=2.5)
    body += palette_letter(w - 36, 38, LETTERS[skin], look["accent"], 22)
    return sprite(f"Shop/Card_Chara0{chara}_{LETTERS[skin]}", w, h, body, d, sheet=f"Shop/Cards_{chara}",
                  snap=False)


def _cos(deg):
    return math.cos(math.radians(deg))


def _sin(deg):
    return math.sin(math.radians(deg))


# ----------------------------------------------------------------------------------------------- the screen

def back():
    """The shop's back wall at night: shelves of records and boxes, a neon note, string lights and the counter,
    quiet in the middle where the panels stand."""
    w, h = 1920, 1080
    d = k.linear("wall", [(0, NIGHT), (0.55, DUSK), (1, shade(P["plum"], 0.35))])
    body = k.rrect(0, 0, w, h, 0, "url(#wall)")
    body += k.group(stars(w, 300, Lcg(17), 40), opacity=0.5)
    # Wall planks, faint.
    for x in range(0, w, 120):
        body += k.rrect(x, 0, 4, h, 0, NIGHT, extra=' opacity="0.35"')
    rng = Lcg(29)
    wood, wood_dark = shade(WOOD, 0.35), shade(WOOD, 0.6)
    for y in (300, 560, 820):  # three shelves along the wall, filled at the two ends
        body += k.rrect(-10, y, w + 20, 22, 4, wood, INK, 5) + k.rrect(-10, y + 22, w + 20, 10, 0, wood_dark)
        x = 10.0
        while x < w - 10:
            kind = rng.next()
            if kind < 0.55:  # a row of record sleeves
                for _ in range(int(rng.uniform(3, 7))):
                    sh = rng.uniform(120, 170)
                    c = [CORAL, TEAL, SUN, PINK, P["sky"], P["violet"]][int(rng.next() * 6)]
                    body += k.rrect(x, y - sh, 20, sh, 3, shade(c, 0.35), INK, 3)
                    x += 22
            elif kind < 0.8:  # a box
                bw, bh = rng.uniform(80, 130), rng.uniform(60, 110)
                c = [CORAL, TEAL, SUN][int(rng.next() * 3)]
                body += k.rrect(x, y - bh, bw, bh, 8, shade(c, 0.45), INK, 4)
                body += k.rrect(x + bw / 2 - 8, y - bh, 16, bh, 0, shade(c, 0.2), extra=' opacity="0.6"')
                x += bw + 6
            else:  # a potted plant
                body += k.rrect(x + 10, y - 50, 60, 50, 10, shade(CORAL, 0.3), INK, 4)
                for a in (-35, 0, 35):
                    body += k.ellipse(x + 40 + a * 0.6, y - 80, 16, 36, shade(LEAF, 0.3), INK, 3,
                                      extra=f' transform="rotate({a} {f(x + 40)} {f(y - 50)})"')
                x += 80
            x += rng.uniform(20, 80)
    # A neon note over the middle of the top shelf, glowing.
    body += k.group(k.note(960, 230, 70, PINK), opacity=0.25)
    body += k.circle(960, 170, 150, PINK, extra=' opacity="0.05"')
    # String lights across the top.
    pts = [(x, 40 + 36 * math.sin(x / w * math.pi * 4) ** 2) for x in range(-20, w + 40, 40)]
    body += k.poly(pts, stroke=P["slate"], sw=4, closed=False)
    for i, (x, y) in enumerate(pts[1::2]):
        body += k.circle(x, y + 12, 10, [SUN, CORAL, TEAL, PINK][i % 4], INK, 3)
    # The counter along the bottom.
    body += k.rrect(-10, 960, w + 20, 130, 0, WOOD, INK, 6) + k.rrect(-10, 960, w + 20, 18, 0, light(WOOD, 0.25))
    for x in range(0, w, 240):
        body += k.rrect(x + 30, 1000, 180, 60, 10, shade(WOOD, 0.2), INK, 3)
    return k.picture("Shop/Back", w, h, body, d, exact=True)


def view_tab(on):
    """One of the two tabs at the top that switch between the shop and the player's characters; on, it is
    bright and stands taller. The scene writes the view's name over it."""
    w, h = 360, 100
    face, lip = (SUN, SUN_LIP) if on else (PANEL, PANEL_RIM)
    top = 4 if on else 16
    body = k.path(f"M6 {h} V{top + 30} Q6 {top} 36 {top} H{w - 36} Q{w - 6} {top} {w - 6} {top + 30} V{h} Z",
                  lip, INK, 6)
    body += k.path(f"M6 {h - 10} V{top + 28} Q6 {top} 36 {top} H{w - 36} Q{w - 6} {top} {w - 6} {top + 28} "
                   f"V{h - 10} Z", face, INK, 6)
    body += k.rrect(30, top + 12, w - 60, 9, 4.5, CREAM, extra=' opacity="0.45"')
    return sprite("Shop/ViewTabOn" if on else "Shop/ViewTab", w, h, body)


def stamp():
    """The mark of an owned character: a gold seal with a tick."""
    s = 120
    body = k.star(60, 62, 56, SUN_LIP, points=12, inner=0.84, stroke=INK, sw=5)
    body += k.star(60, 58, 56, P["gold"], points=12, inner=0.84, stroke=INK, sw=5)
    body += k.circle(60, 58, 36, "none", CREAM, 4, extra=' opacity="0.7"')
    d = "M40 58 L54 72 L80 42"
    body += k.path(d, stroke=INK, sw=16) + k.path(d, stroke=CREAM, sw=8)
    return sprite("Shop/Stamp", s, s, body)


def gift():
    """The mark of a character still to take: a wrapped present, free in this shop."""
    s = 120
    body = k.rrect(18, 52, 84, 58, 10, TEAL_LIP, INK, 5) + k.rrect(18, 48, 84, 56, 10, TEAL, INK, 5)
    body += k.rrect(12, 34, 96, 24, 8, light(TEAL, 0.25), INK, 5)
    body += k.rrect(52, 34, 16, 72, 0, CORAL, INK, 4)
    body += k.path("M60 34 C40 4 18 20 36 34 Z", CORAL, INK, 4) + k.path("M60 34 C80 4 102 20 84 34 Z", CORAL, INK, 4)
    body += k.sparkle(100, 18, 12, CREAM)
    return sprite("Shop/Gift", s, s, body)


def small_button(name, face, lip, w=220, h=84):
    """A button drawn at the size it is laid out at, for short labels (Take, a name)."""
    return sprite(name, w, h, k.pill_button(w, h, face, lip, CREAM, sw=6))


def owned_plate():
    """Laid over an owned character's Take button: a flat, sunk plate with a tick, not a button."""
    w, h = 220, 84
    body = k.rrect(3, 11, w - 6, h - 14, 24, NIGHT, INK, 5) + k.rrect(12, 18, w - 24, 8, 4, INK, extra=' opacity="0.4"')
    d = f"M{w / 2 - 22} {h / 2 + 6} L{w / 2 - 6} {h / 2 + 20} L{w / 2 + 24} {h / 2 - 10}"
    body += k.path(d, stroke=INK, sw=14) + k.path(d, stroke=P["mint"], sw=7)
    return sprite("Shop/OwnedPlate", w, h, body)


def name_plate():
    """A character's name plate: cream with a dark rim, sliced to the length of the name."""
    w, h = 360, 76
    body = k.rrect(3, 9, w - 6, h - 12, 22, CREAM_RIM, INK, 5) + k.rrect(3, 3, w - 6, h - 12, 22, CREAM, INK, 5)
    body += k.star(28, h / 2 - 2, 11, CORAL, stroke=INK, sw=3) + k.star(w - 28, h / 2 - 2, 11, CORAL, stroke=INK, sw=3)
    return sprite("Shop/NamePlate", w, h, body, border=[48, 20, 48, 20])


def lock():
    """Over the tab of a character not owned yet: a padlock on a dim card."""
    s = 160
    body = k.rrect(14, 14, s - 28, s - 28, 18, NIGHT, extra=' opacity="0.85"')
    body += k.path("M58 78 V60 Q58 36 80 36 Q102 36 102 60 V78", stroke=INK, sw=16)
    body += k.path("M58 78 V60 Q58 36 80 36 Q102 36 102 60 V78", stroke=P["stone"], sw=8)
    body += k.rrect(46, 74, 68, 56, 10, P["stone"], INK, 5) + k.circle(80, 98, 7, INK) + k.rrect(77, 100, 6, 16, 3, INK)
    return sprite("Shop/Lock", s, s, body)


def socket():
    """The sunk socket a palette's button sits in."""
    s = 140
    body = k.rrect(4, 4, s - 8, s - 8, 24, NIGHT, INK, 5) + k.rrect(14, 14, s - 28, 10, 5, INK, extra=' opacity="0.5"')
    return sprite("Shop/Socket", s, s, body, border=[32, 32, 32, 32])


def selected_mark():
    """Under the character looked at: a bright bar with a point up at its tab."""
    w, h = 140, 34
    d = f"M10 {h - 6} H{w / 2 - 16} L{w / 2} 6 L{w / 2 + 16} {h - 6} H{w - 10}"
    body = k.path(d, stroke=INK, sw=16) + k.path(d, stroke=SUN, sw=8)
    return sprite("Shop/Selected", w, h, body)


def complete_ribbon():
    """Shown over the draw button once every palette is owned: a gold ribbon with stars; the scene writes the
    words across it."""
    w, h = 440, 120
    body = k.poly([(4, 40), (60, 40), (60, 112), (34, 96), (4, 112)], SUN_LIP, INK, 5)
    body += k.poly([(w - 4, 40), (w - 60, 40), (w - 60, 112), (w - 34, 96), (w - 4, 112)], SUN_LIP, INK, 5)
    body += k.rrect(36, 16, w - 72, 80, 18, P["gold"], INK, 6)
    body += k.rrect(52, 26, w - 104, 9, 4.5, CREAM, extra=' opacity="0.6"')
    for x in (62, w - 62):
        body += k.star(x, 58, 16, CREAM, stroke=INK, sw=3)
    return sprite("Shop/Complete", w, h, body)


def sign():
    """The shop's sign, hung on the wall where the news pop-up stands until it is put away."""
    w, h = 450, 330
    body = k.path("M120 6 L80 96 M330 6 L370 96", stroke=INK, sw=8) + k.path("M120 6 L80 96 M330 6 L370 96",
                                                                           stroke=P["stone"], sw=4)
    body += k.circle(225, 10, 8, P["stone"], INK, 4)
    body += k.rrect(20, 96, w - 40, 220, 30, shade(WOOD, 0.45), INK, 6)
    body += k.rrect(20, 90, w - 40, 220, 30, WOOD, INK, 6)
    for y in (140, 190, 240):
        body += k.rrect(36, y, w - 72, 4, 2, shade(WOOD, 0.25), extra=' opacity="0.6"')
    body += emblem(w / 2, 196, 72)
    for x, y, c in ((80, 160, CORAL), (370, 240, TEAL), (360, 140, SUN)):
        body += k.note(x, y, 22, c)
    body += k.sparkle(96, 262, 14, CREAM) + k.sparkle(300, 120, 10, CREAM)
    return sprite("Shop/Sign", w, h, body)


def build(out):
    k.emit(out, sprites())


def sprites():
    out = [tab(False), tab(True), gauge_back(), gauge_fill(), card_back(), view_tab(False), view_tab(True), stamp(),
           gift(), small_button("Shop/TakeButton", CORAL, CORAL_LIP), small_button("Shop/NameButton", TEAL, TEAL_LIP),
           small_button("Shop/WideButton", CORAL, CORAL_LIP, 300, 90),
           owned_plate(), name_plate(), sign(), lock(), socket(), selected_mark(), complete_ribbon(), back()]
    for c in range(1, 10):
        for s in range(5):
            out.append(palette_preview(c, s))
            out.append(draw_card(c, s))
    return out
