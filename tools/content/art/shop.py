"""The shop's art: character tabs, the gauge plate and its segments, the back of a draw card, and for each of the
45 skins a palette preview and a draw card showing the character in that palette."""

import math

import _frontkit as k
import _figures as figures
from _frontkit import INK, f
from common import PALETTE as P
from ui import CREAM, CREAM_RIM, NIGHT, PANEL, PANEL_HI, PANEL_RIM, SUN, Lcg, emblem

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/_figures.py", "tools/content/art/ui.py", "tools/content/art/characters.py", "content/art/characters.json"]

LETTERS = "ABCDE"


def sprite(name, w, h, body, defs="", sheet="Shop/Widgets", border=None, snap=True):
    return k.picture(name, w, h, body, defs, sheet=sheet, border=border, snap=snap)


def tab(on):
    w, h = 180, 84
    face, rim = (CREAM, CREAM_RIM) if on else (PANEL, PANEL_RIM)
    body = k.path(f"M4 {h} V28 Q4 4 28 4 H{w - 28} Q{w - 4} 4 {w - 4} 28 V{h} Z", rim)
    body += k.path(f"M4 {h + 6} V26 Q4 4 28 4 H{w - 28} Q{w - 4} 4 {w - 4} 26 V{h + 6}", face, INK, 6)
    if on:
        body += k.rrect(40, 12, w - 80, 10, 5, SUN, INK, 3)
    else:
        body += k.rrect(22, 16, w - 44, 6, 3, PANEL_HI, extra=' opacity="0.5"')
    return sprite("Shop/TabOn" if on else "Shop/Tab", w, h, body, border=[32, 8, 32, 32])


def gauge_back():
    w, h = 340, 48
    body = k.rrect(3, 7, w - 6, h - 10, 18, INK, extra=' opacity="0.35"')
    body += k.rrect(3, 3, w - 6, h - 10, 18, PANEL_RIM, INK, 6)
    return sprite("Shop/GaugeBack", w, h, body, border=[24, 20, 24, 20])


def gauge_fill():
    # White with grey shading, so a scene can tint each gauge its own colour.
    w, h = 56, 28
    body = k.rrect(3, 3, w - 6, h - 6, 8, CREAM, INK, 4) + k.rrect(7, h / 2, w - 14, h / 2 - 6, 4, P["cream"])
    body += k.rrect(9, 7, w - 18, 4, 2, CREAM)
    return sprite("Shop/GaugeFill", w, h, body)


def card_back():
    w, h = 300, 420
    body = k.rrect(6, 10, w - 12, h - 14, 26, PANEL_RIM)
    body += k.rrect(6, 6, w - 12, h - 14, 26, NIGHT, INK, 7)
    body += k.rrect(22, 22, w - 44, h - 46, 16, "none", SUN, 4)
    rng = Lcg(91)
    for row in range(8):
        for col in range(6):
            x, y = 40 + col * 44 + (row % 2) * 22, 44 + row * 46
            if 30 < x < w - 30 and 30 < y < h - 40:
                body += k.sparkle(x, y, 6 + rng.next() * 4, PANEL_HI)
    body += emblem(w / 2, h / 2 - 4, 70)
    return sprite("Shop/CardBack", w, h, body, sheet="Shop/Cards")


def palette_letter(x, y, letter, colour):
    return (k.circle(x, y, 26, colour, INK, 5) +
            k.lettering_fit(letter, x, y - 14, 30, 28, CREAM, weight=0.22, slant=0))


def palette_preview(chara, skin):
    w, h = 240, 320
    look = figures.palette(chara, skin)
    d = k.linear("sw", [(0, look["light"]), (1, look["main"])])
    body = k.rrect(5, 9, w - 10, h - 12, 24, PANEL_RIM)
    body += k.rrect(5, 5, w - 10, h - 12, 24, "url(#sw)", INK, 6)
    body += k.ellipse(w / 2, h - 44, 70, 14, INK, extra=' opacity="0.25"')
    body += figures.standing(chara, skin, w / 2, h - 42, 215)
    body += palette_letter(w - 36, 38, LETTERS[skin], look["accent"])
    return sprite(f"Shop/Palette_Chara0{chara}_{LETTERS[skin]}", w, h, body, d, sheet=f"Shop/Palettes_{chara}",
                  snap=False)


def draw_card(chara, skin):
    w, h = 300, 420
    look = figures.palette(chara, skin)
    d = k.radial("burst", [(0, look["light"], 1), (1, look["main"], 1)], cy=0.42, r=0.7)
    body = k.rrect(6, 10, w - 12, h - 14, 26, PANEL_RIM)
    body += k.rrect(6, 6, w - 12, h - 14, 26, "url(#burst)", INK, 7)
    for i in range(12):  # light rays behind the character
        a0, a1 = i * 30, i * 30 + 12
        body += k.path(f"M150 180 L{f(150 + 400 * _cos(a0))} {f(180 + 400 * _sin(a0))} "
                       f"L{f(150 + 400 * _cos(a1))} {f(180 + 400 * _sin(a1))} Z", CREAM,
                       extra=' opacity="0.18"')
    body = f'<g clip-path="url(#cardclip)">{body}</g>'
    d += f'<clipPath id="cardclip">{k.rrect(6, 6, w - 12, h - 14, 26, "#fff")}</clipPath>'
    body += k.rrect(6, 6, w - 12, h - 14, 26, "none", INK, 7)
    body += k.rrect(18, 18, w - 36, h - 38, 16, "none", CREAM, 3, extra=' opacity="0.7"')
    body += figures.standing(chara, skin, w / 2, 326, 250)
    # A ribbon with the character's number of stars, and the palette's letter.
    body += k.path(f"M20 336 H{w - 20} L{w - 34} 366 L{w - 20} 396 H20 L34 366 Z", look["accent"], INK, 5)
    for i in range(chara):
        x = w / 2 + (i - (chara - 1) / 2) * 26
        body += k.star(x, 366, 11, SUN, stroke=INK, sw=3)
    body += palette_letter(w - 44, 48, LETTERS[skin], look["accent"])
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
