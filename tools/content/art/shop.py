"""The shop's art: character tabs, the gauge plate and its segments, the back of a draw card, and for each of the
45 skins a palette preview and a draw card showing the character in that palette."""

import math

import _frontkit as k
import _figures as figures
from _frontkit import INK, f
from common import PALETTE as P
from ui import CREAM, NIGHT, PANEL, PANEL_HI, PANEL_RIM, SUN, Lcg, emblem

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


def build(out):
    k.emit(out, sprites())


def sprites():
    out = [tab(False), tab(True), gauge_back(), gauge_fill(), card_back()]
    for c in range(1, 10):
        for s in range(5):
            out.append(palette_preview(c, s))
            out.append(draw_card(c, s))
    return out
