"""The game's own icon for the window and the desktop: the logo's record mark (a coral disk, a beat line running
across it and a note) on a rounded night tile, 256 × 256, in a PNG of its own with no sprite file, as the window
loads it by path."""

import math
import os

import _frontkit as k
import common
from common import PALETTE as P

SIZE = 256
ICON = "App/Icon"

# The drawing helpers this group uses, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py"]


def mark(cx, cy, r):
    """The record mark of the logo, drawn here at icon size with lines thick enough to read at 32 pixels."""
    wave = []
    for i in range(41):
        t = i / 40
        x = cx - r * 0.7 + t * r * 1.4
        wave.append((x, cy + math.sin(t * math.pi * 4) * r * 0.28 * math.sin(t * math.pi)))
    return (k.circle(cx, cy + r * 0.07, r, k.INK) + k.circle(cx, cy, r, P["coral"], k.INK, r * 0.07) +
            k.circle(cx, cy, r * 0.78, "none", P["paper"], r * 0.05, extra=' opacity="0.5"') +
            k.poly(wave, stroke=k.INK, sw=r * 0.22, closed=False) +
            k.poly(wave, stroke=P["paper"], sw=r * 0.11, closed=False) +
            k.note(cx + r * 0.38, cy - r * 0.16, r * 0.32, P["amber"]))


def icon():
    s = SIZE
    defs = k.linear("tile", [(0, P["dusk"]), (1, P["night"])])
    body = k.rrect(8, 8, s - 16, s - 16, 48, "url(#tile)", k.INK, 8)
    body += k.rrect(22, 20, s - 44, 10, 5, P["paper"], extra=' opacity="0.16"')
    for x, y, r in ((200, 52, 12), (52, 206, 9)):
        body += k.sparkle(x, y, r, P["lemon"])
    body += mark(s / 2, s / 2 + 4, 92)
    return common.document(s, s, body, defs)


def build(out):
    png = os.path.join(common.RESOURCES, ICON + ".png")
    # Full colour: an icon is small, and the disk's edge stays smooth when the desktop scales it down.
    common.render_png(icon(), png, SIZE, SIZE, quantize=False)
    out.record(png)
