"""The song images: one round label per song (content/music/manifest.json has the titles), shown on the song
selection's pages and inside the result's record disk, whose window leaves the middle third open."""

import math

import _frontkit as k
from _frontkit import INK, f
from ui import CORAL, CREAM, PINK, SKY, SUN, TEAL, Lcg

# The helpers this group draws with, so the manifest sees a change in them.
SOURCES = ["tools/content/art/_frontkit.py", "tools/content/art/ui.py"]

S = 512
C = S / 2


def disk(name, body, defs=""):
    clip = f'<clipPath id="round">{k.circle(C, C, C - 2, "#fff")}</clipPath>'
    hole = k.circle(C, C, 16, CREAM, INK, 5) + k.circle(C, C, 6, INK)
    art = f'<g clip-path="url(#round)">{body}</g>' + k.circle(C, C, C - 3, "none", INK, 6) + hole
    return k.picture(name, S, S, art, defs + clip, sheet="SongImage/Disks")


def morning_run():
    d = k.linear("m", [(0, "#ffd86b"), (0.55, "#ff9a6b"), (1, "#ff6f8f")])
    body = k.rrect(0, 0, S, S, 0, "url(#m)")
    for i in range(16):  # sun rays
        a = math.radians(i * 22.5)
        body += k.poly([(C, 300), (C + 400 * math.cos(a - 0.08), 300 + 400 * math.sin(a - 0.08)),
                        (C + 400 * math.cos(a + 0.08), 300 + 400 * math.sin(a + 0.08))], "#fff5c0",
                       extra=' opacity="0.35"')
    body += k.circle(C, 300, 110, "#fff3b0", INK, 6)
    body += k.path("M0 330 Q130 250 260 320 T512 300 V512 H0 Z", "#7ccf7a", INK, 6)
    body += k.path("M0 390 Q170 330 330 380 T512 370 V512 H0 Z", "#4fae6a", INK, 6)
    # The track curving up the hill.
    body += k.path("M150 512 Q220 420 256 330", stroke=INK, sw=64) + k.path("M150 512 Q220 420 256 330",
                                                                             stroke="#e06a4e", sw=52)
    body += k.path("M150 512 Q220 420 256 330", stroke=CREAM, sw=5, extra=' stroke-dasharray="18 16"')
    for x, y in ((120, 110), (380, 140)):
        body += k.cloud(x - 60, y, 140, "#ffffff", 0.9)
    return disk("SongImage/Disk_0", body, d)


def night_circuit():
    d = k.linear("n", [(0, "#1a1040"), (1, "#3a1a6a")])
    body = k.rrect(0, 0, S, S, 0, "url(#n)")
    rng = Lcg(31)
    for i in range(18):  # circuit traces with pads
        x, y = rng.uniform(20, 490), rng.uniform(20, 490)
        pts = [(x, y)]
        for _ in range(3):
            if rng.next() < 0.5:
                x += rng.uniform(-120, 120)
            else:
                y += rng.uniform(-120, 120)
            pts.append((x, y))
        col = [TEAL, PINK, SKY][i % 3]
        body += k.poly(pts, stroke=col, sw=6, closed=False, extra=' opacity="0.85"')
        body += k.circle(*pts[-1], 9, "#1a1040", col, 4)
    # A neon race track loop around the middle.
    body += k.path("M110 256 C110 150 402 150 402 256 C402 362 110 362 110 256 Z", stroke="#ff3fa4", sw=18,
                   extra=' opacity="0.35"')
    body += k.path("M110 256 C110 150 402 150 402 256 C402 362 110 362 110 256 Z", stroke="#ffb3e0", sw=6)
    body += k.path("M256 150 L226 262 H266 L240 362 L316 226 H274 L300 150 Z", SUN, INK, 5)
    return disk("SongImage/Disk_1", body, d)


def lantern(x, y, s, colour):
    return (k.path(f"M{f(x)} {f(y - s * 1.1)} V{f(y - s * 2.2)}", stroke=INK, sw=3) +
            k.rrect(x - s * 0.35, y - s * 1.15, s * 0.7, s * 0.25, 3, INK) +
            k.ellipse(x, y, s * 0.75, s, colour, INK, 5) +
            k.path(f"M{f(x - s * 0.35)} {f(y - s * 0.9)} Q{f(x - s * 0.55)} {f(y)} {f(x - s * 0.35)} {f(y + s * 0.9)}"
                   f" M{f(x + s * 0.35)} {f(y - s * 0.9)} Q{f(x + s * 0.55)} {f(y)} {f(x + s * 0.35)} {f(y + s * 0.9)}",
                   stroke=INK, sw=3, extra=' opacity="0.5"') +
            k.rrect(x - s * 0.35, y + s * 0.92, s * 0.7, s * 0.22, 3, INK) +
            k.path(f"M{f(x)} {f(y + s * 1.14)} V{f(y + s * 1.5)}", stroke=SUN, sw=4))


def paper_lanterns():
    d = k.linear("p", [(0, "#14204a"), (1, "#2c3a78")])
    body = k.rrect(0, 0, S, S, 0, "url(#p)")
    body += k.group(k.circle(120, 110, 60, "#fff1c4"), opacity=0.9)
    rng = Lcg(17)
    for _ in range(40):
        body += k.circle(rng.uniform(0, S), rng.uniform(0, S), rng.uniform(1.5, 3), "#ffffff",
                         extra=' opacity="0.6"')
    body += k.path("M-10 120 Q256 220 522 120", stroke=INK, sw=5)
    for i, (x, y, s) in enumerate(((80, 210, 40), (180, 250, 46), (330, 250, 46), (430, 210, 40),
                                  (256, 300, 70))):
        glow = k.radial(f"g{i}", [(0, "#ffb060", 0.7), (1, "#ffb060", 0)])
        d += glow
        body += k.circle(x, y, s * 2, f"url(#g{i})")
        body += lantern(x, y, s, ["#ff5a4a", "#ff8a3a"][i % 2] if i != 4 else "#ff4a5a")
    return disk("SongImage/Disk_2", body, d)


def gear(cx, cy, r, teeth, colour):
    pts = []
    for i in range(teeth * 4):
        a = i * math.pi * 2 / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r * 0.8
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return k.poly(pts, colour, INK, 5) + k.circle(cx, cy, r * 0.35, "#3a3f55", INK, 5)


def iron_sky():
    d = k.linear("i", [(0, "#5b6b8a"), (0.6, "#a8b4c8"), (1, "#e8c89a")])
    body = k.rrect(0, 0, S, S, 0, "url(#i)")
    body += gear(90, 120, 80, 10, "#8a94aa") + gear(430, 400, 110, 12, "#7a849a") + gear(420, 110, 50, 8, "#9aa4ba")
    for x, y in ((40, 330), (300, 60)):
        body += k.cloud(x, y, 200, "#eef2f8", 0.8)
    # An airship crossing the label.
    body += k.ellipse(256, 240, 150, 62, "#c0563f", INK, 6)
    body += k.path("M120 240 H392", stroke=INK, sw=3, extra=' opacity="0.4"')
    for x in (190, 256, 322):
        body += k.path(f"M{x} 182 Q{x + 10} 240 {x} 298", stroke=INK, sw=3, extra=' opacity="0.35"')
    body += k.poly([(100, 240), (70, 200), (70, 280)], "#8a3a2a", INK, 5)
    body += k.rrect(210, 300, 92, 34, 8, "#4a4f66", INK, 5)
    for x in (224, 248, 272):
        body += k.circle(x + 4, 317, 6, SUN)
    body += k.path("M210 300 L230 290 M302 300 L282 290", stroke=INK, sw=4)
    return disk("SongImage/Disk_3", body, d)


def carnival_lights():
    d = k.linear("c", [(0, "#3a1460"), (1, "#c0307a")])
    body = k.rrect(0, 0, S, S, 0, "url(#c)")
    cx, cy, r = 256, 250, 140
    body += k.poly([(cx, cy), (cx - 110, 512), (cx - 80, 512)], "#2a1040", INK, 5)
    body += k.poly([(cx, cy), (cx + 110, 512), (cx + 80, 512)], "#2a1040", INK, 5)
    body += k.circle(cx, cy, r, "none", INK, 14) + k.circle(cx, cy, r, "none", SUN, 7)
    for i in range(12):
        a = i * math.pi / 6
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        body += k.path(f"M{cx} {cy} L{f(x)} {f(y)}", stroke=INK, sw=6) + k.path(f"M{cx} {cy} L{f(x)} {f(y)}",
                                                                               stroke=CREAM, sw=2)
        body += k.rrect(x - 22, y, 44, 34, 8, [CORAL, TEAL, SUN, SKY][i % 4], INK, 4)
    for i in range(36):
        a = i * math.pi / 18
        body += k.circle(cx + r * math.cos(a), cy + r * math.sin(a), 6, ["#fff3b0", "#ffb3e0"][i % 2])
    body += k.circle(cx, cy, 26, CORAL, INK, 5)
    rng = Lcg(41)
    for _ in range(14):
        body += k.sparkle(rng.uniform(20, 490), rng.uniform(20, 490), rng.uniform(8, 16), "#fff3b0")
    return disk("SongImage/Disk_4", body, d)


def build(out):
    k.emit(out, sprites())
    # The result places a song's picture from a template (Disk_0's is the default): the record on the left of the
    # result card with the song's label in its middle. All five are written here so they keep one layout.
    for n in range(5):
        out.json(f"SongImage/Disk_{n}.json", {"object": {
            "name": f"Disk_{n}",
            "components": [{"type": "RectTransform", "anchored_position": [-440, -20], "size_delta": [220, 220]},
                           {"type": "Image", "sprite": "Sprites/HUD/Record"}],
            "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "size_delta": [104, 104]},
                {"type": "Image", "sprite": f"SongImage/Disk_{n}"}]}]}}, compact=True)


def sprites():
    return [morning_run(), night_circuit(), paper_lanterns(), iron_sky(), carnival_lights()]
