#!/usr/bin/env python3
"""Builds the game's songs and sound effects from their sources in content/music/.

    python3 tools/content/build_audio.py            # rebuild everything, rewrite the manifest
    python3 tools/content/build_audio.py Stage0     # rebuild the named songs only (the effects always: they are quick)
    python3 tools/content/build_audio.py Cafe       # a story loop by its name (its score content/music/story/cafe.score)
    python3 tools/content/build_audio.py Menu       # a front-end loop (content/music/menu/menu.score)

A song is a text score (content/music/<stage>.score) on the beat grid of its level (content/levels/<stage>.level):
the level gives the tempo, where the music starts, the speed markers and the end; the score gives the harmony and
the patterns, and every obstacle of the level is struck in the music by the accent its kind names. The score
becomes MIDI, FluidSynth plays it with the TimGM6mb General MIDI sound font, ffmpeg sets the loudness (EBU R128)
under a peak limit, and oggenc writes Ogg Vorbis with a fixed stream serial so the bytes come out the same every
time. Effects are sox recipes (content/music/effects.txt) written as 16-bit WAV.

The story's music (content/music/story/<name>.score, with a `tempo` in place of a level) is made the same way into
seamless loops, content/resources/Story/Music/<Name>.ogg: the score's bars exactly, with what still rings after the
last bar laid over the first. The front end's loops (content/music/menu/<name>.score) are made the same way into
content/resources/Music/<Name>.ogg. The story's ambience, talking beeps and effects are sox recipes
(content/music/story_sounds.txt) written under content/resources/Story/.

Tools (Debian, listed in tools/content/packages.txt): fluidsynth, timgm6mb-soundfont, sox, vorbis-tools, ffmpeg.
The game itself needs none of them: the outputs are committed, and content/music/manifest.json records the hashes
of every source and output and the measurements, which a test compares with the files.
"""

import array
import hashlib
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
MUSIC = os.path.join(CONTENT, "music")
SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
RATE = 44100
TICKS = 480  # MIDI ticks per quarter note
STEPS = 16   # pattern steps per 4/4 bar


def fail(where, what):
    sys.exit(f"build_audio: {where}: {what}")


def rel(path):
    return os.path.relpath(path, ROOT)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


# ---------------------------------------------------------------------------------------------------- the level

def read_level(path):
    """The few things of a level the music follows: tempo, slots per beat, accel and the entries by slot."""
    level = {"bpm": 120.0, "speed": 1.0, "accel": 0.1, "slots_per_beat": 1, "entries": []}
    in_slots, slot = False, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0]
            if in_slots:
                for c in line:
                    if c in " \t|\r\n":
                        continue
                    if c != ".":
                        level["entries"].append((c, slot))
                    slot += 1
                continue
            words = line.split(None, 1)
            if not words:
                continue
            key, rest = words[0], (words[1].strip() if len(words) > 1 else "")
            if key == "slots":
                in_slots = True
            elif key in ("bpm", "speed", "accel"):
                level[key] = float(rest)
            elif key == "slots-per-beat":
                level["slots_per_beat"] = int(rest)
    kinds = [k for k, _ in level["entries"]]
    if kinds.count("M") != 1 or kinds.count("X") != 1:
        fail(rel(path), "a level has one music start 'M' and one end 'X'")
    return level


class BeatGrid:
    """Song beats (counted from the music marker) to seconds of the clip and of the run.

    The level scrolls at its tempo the whole run; a speed marker raises the song's playback rate by accel. So the
    music after a marker is written slower by that rate, and heard at the level's tempo again."""

    def __init__(self, level):
        spb = level["slots_per_beat"]
        start = next(s for k, s in level["entries"] if k == "M")
        self.beat_seconds = 60.0 / level["bpm"]
        self.end = (next(s for k, s in level["entries"] if k == "X") - start) / spb
        self.changes = sorted((s - start) / spb for k, s in level["entries"] if k == "S")
        self.accel = level["accel"]
        self.start_slot, self.spb = start, spb
        self.entries = level["entries"]

    def beat_of_slot(self, slot):
        return (slot - self.start_slot) / self.spb

    def rate_at(self, beat):
        """Playback rate of the song at a beat: 1 + accel for every speed marker passed."""
        return 1 + self.accel * sum(1 for c in self.changes if c <= beat)

    def clip_seconds(self, beat):
        t, at = 0.0, 0.0
        for c in self.changes + [math.inf]:
            upto = min(beat, c)
            if upto > at:
                t += (upto - at) * self.beat_seconds * self.rate_at(at)
                at = upto
            if beat <= c:
                break
        return t

    def segments(self):
        """(first beat, playback rate) for each stretch of constant tempo."""
        return [(0.0, 1.0)] + [(c, self.rate_at(c)) for c in self.changes]


# ---------------------------------------------------------------------------------------------------- the score

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
DRUMS = {"kick": 36, "snare": 38, "clap": 39, "chh": 42, "phh": 44, "ohh": 46, "crash": 49, "ride": 51,
         "tomlo": 45, "tommid": 47, "tomhi": 50, "rim": 37, "tamb": 54, "splash": 55, "cowbell": 56,
         "crash2": 57, "shaker": 70}
QUALITIES = {  # chord tones 1 3 5 7 9 and the scale steps 2 4 6, in semitones above the root
    "": {"1": 0, "2": 2, "3": 4, "4": 5, "5": 7, "6": 9, "7": 11, "8": 12, "9": 14},
    "m": {"1": 0, "2": 2, "3": 3, "4": 5, "5": 7, "6": 8, "7": 10, "8": 12, "9": 14},
    "7": {"1": 0, "2": 2, "3": 4, "4": 5, "5": 7, "6": 9, "7": 10, "8": 12, "9": 14},
    "m7": {"1": 0, "2": 2, "3": 3, "4": 5, "5": 7, "6": 8, "7": 10, "8": 12, "9": 14},
    "maj7": {"1": 0, "2": 2, "3": 4, "4": 5, "5": 7, "6": 9, "7": 11, "8": 12, "9": 14},
    "sus4": {"1": 0, "2": 2, "3": 5, "4": 5, "5": 7, "6": 9, "7": 10, "8": 12, "9": 14},
}
VELOCITY = {"o": 62, "x": 92, "X": 118}


def parse_chord(name, where):
    m = re.fullmatch(r"([A-G])([#b]?)(maj7|m7|sus4|m|7|)", name)
    if not m:
        fail(where, f"\"{name}\" is not a chord (root A-G, then #/b, then m, 7, m7, maj7 or sus4)")
    root = NOTE_NAMES[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return root, QUALITIES[m.group(3)], m.group(3)


class Score:
    SONG = ("level", "length", "preview", "serial")
    LOOP = ("tempo", "serial")

    def __init__(self, path, required=SONG):
        self.path = path
        self.settings = {}
        self.parts = {}      # name -> {"channel", "program", "volume", "pan", "octave", "kind"}
        self.patterns = {}   # (part kind, name) -> list of (instrument or None, steps)
        self.accents = {}    # level kind -> list of (drum note, velocity)
        self.sections = []   # (name, bars, chords, {part: pattern})
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                where = f"{rel(path)}: line {number}"
                line = line.split("#", 1)[0].strip()
                if line:
                    self._line(line, where)
        for key in required:
            if key not in self.settings:
                fail(rel(path), f"the score needs a \"{key}\" line")

    def _line(self, line, where):
        words = line.split()
        key = words[0]
        if key in ("level", "length", "preview", "serial", "title", "tempo"):
            self.settings[key] = words[1:]
        elif key == "part":  # part NAME KIND CHANNEL PROGRAM VOLUME PAN OCTAVE
            if len(words) != 8 or words[2] not in ("chord", "line", "drums"):
                fail(where, "part NAME chord|line|drums CHANNEL PROGRAM VOLUME PAN OCTAVE")
            try:
                channel, program, volume, pan, octave = (int(w) for w in words[3:])
            except ValueError:
                fail(where, "a part's channel, program, volume, pan and octave are whole numbers")
            if not (1 <= channel <= 16 and 1 <= program <= 128 and 0 <= volume <= 127 and 0 <= pan <= 127
                    and 0 <= octave <= 8):
                fail(where, "channel 1-16, program 1-128, volume and pan 0-127, octave 0-8")
            if (words[2] == "drums") != (channel == 10):
                fail(where, "drums play on channel 10, and only drums do")
            if any(p["channel"] == channel - 1 for p in self.parts.values()):
                fail(where, f"channel {channel} already has a part")
            self.parts[words[1]] = {"kind": words[2], "channel": channel - 1, "program": program - 1,
                                    "volume": volume, "pan": pan, "octave": octave}
        elif key == "pattern":  # pattern KIND NAME [INSTRUMENT] STEPS...
            kind, name = words[1], words[2]
            rest = words[3:]
            instrument = None
            if kind == "drums":
                if not rest or rest[0] not in DRUMS:
                    fail(where, f"a drum pattern line names an instrument: {', '.join(DRUMS)}")
                instrument, rest = DRUMS[rest[0]], rest[1:]
            steps = "".join(rest)
            if len(steps) % STEPS:
                fail(where, f"a pattern has {STEPS} steps per bar, this one {len(steps)}")
            self.patterns.setdefault((kind, name), []).append((instrument, steps))
        elif key == "accent":  # accent KIND DRUM VELOCITY [DRUM VELOCITY...]
            hits = words[2:]
            if not hits or len(hits) % 2 or any(d not in DRUMS for d in hits[::2]):
                fail(where, "accent KIND DRUM VELOCITY [DRUM VELOCITY ...]")
            self.accents[words[1]] = [(DRUMS[d], int(v)) for d, v in zip(hits[::2], hits[1::2])]
        elif key == "section":  # section NAME BARS CHORD... | part=pattern ...
            head, _, tail = line.partition("|")
            h = head.split()
            if len(h) < 4:
                fail(where, "section NAME BARS CHORD... | part=pattern ...")
            chords = [[parse_chord(c, where) for c in bar.split(":")] for bar in h[3:]]
            if not h[2].isdigit() or int(h[2]) < 1:
                fail(where, f"a section lasts a whole number of bars, not \"{h[2]}\"")
            if len(chords) > int(h[2]):
                fail(where, f"{len(chords)} chords for {h[2]} bars")
            uses = {}
            for word in tail.split():
                part, _, pattern = word.partition("=")
                if part not in self.parts:
                    fail(where, f"no part \"{part}\"")
                if pattern != "-" and (self.parts[part]["kind"], pattern) not in self.patterns:
                    fail(where, f"no {self.parts[part]['kind']} pattern \"{pattern}\"")
                uses[part] = pattern
            if not uses:
                fail(where, "the section plays no part (a '#' starts a comment: write F#m as Gbm)")
            self.sections.append((h[1], int(h[2]), chords, uses))
        else:
            fail(where, f"unknown line \"{key}\"")


# ---------------------------------------------------------------------------------------------------- MIDI

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: (tick, order, bytes); written in time order, note-offs before note-ons at one tick."""
    data, last = b"", 0
    for tick, _, msg in sorted(events, key=lambda e: (e[0], e[1])):
        data += vlq(tick - last) + msg
        last = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def build_midi(score, grid):
    """The score as a type-1 MIDI file; also the clip times of the accents struck on the level's obstacles."""
    bars = sum(s[1] for s in score.sections)
    if bars * 4 != grid.end:
        fail(rel(score.path), f"the sections last {bars} bars, the level's music {grid.end / 4:g} bars "
                              "(from the music marker to the end marker)")
    tempo_events = []
    for beat, rate in grid.segments():
        us = round(grid.beat_seconds * rate * 1e6)
        tempo_events.append((round(beat * TICKS), 0, b"\xff\x51\x03" + us.to_bytes(3, "big")))
    tracks = {}

    def ev(channel, tick, order, msg):
        tracks.setdefault(channel, []).append((tick, order, msg))

    def note(channel, tick, length, key, velocity):
        velocity = max(1, min(127, velocity))
        ev(channel, tick, 2, bytes([0x90 | channel, key, velocity]))
        ev(channel, tick + max(1, length), 1, bytes([0x80 | channel, key, 0]))

    for part in score.parts.values():
        c = part["channel"]
        ev(c, 0, 0, bytes([0xB0 | c, 7, part["volume"]]))
        ev(c, 0, 0, bytes([0xB0 | c, 10, part["pan"]]))
        if part["kind"] != "drums":
            ev(c, 0, 0, bytes([0xC0 | c, part["program"]]))
        # After a speed marker the song plays faster and so higher: bend it back down to stay in tune.
        for beat, rate in grid.segments()[1:]:
            cents = -1200 * math.log2(rate)
            bend = 8192 + round(cents / 200 * 8192)  # the default bend range is two semitones
            ev(c, round(beat * TICKS), 0, bytes([0xE0 | c, bend & 0x7F, bend >> 7]))

    step_ticks = TICKS * 4 // STEPS
    bar = 0
    for name, count, chords, uses in score.sections:
        for b in range(count):
            bar_chords = chords[b % len(chords)]
            for part_name, pattern in uses.items():
                if pattern == "-":
                    continue
                part = score.parts[part_name]
                lines = score.patterns[(part["kind"], pattern)]
                for instrument, steps in lines:
                    bar_steps = steps[(b * STEPS) % len(steps):][:STEPS]
                    for i, ch in enumerate(bar_steps):
                        tick = (bar * STEPS + i) * step_ticks
                        if ch in ".-":
                            continue
                        hold = 1
                        while i + hold < STEPS and bar_steps[i + hold] == "-":
                            hold += 1
                        length = hold * step_ticks - 10
                        root, tones, quality = bar_chords[min(len(bar_chords) - 1, i * len(bar_chords) // STEPS)]
                        if part["kind"] == "drums":
                            if ch not in VELOCITY:
                                fail(rel(score.path), f"drum pattern \"{pattern}\": step '{ch}' is not o, x or X")
                            note(9, tick, step_ticks // 2, instrument, VELOCITY[ch])
                        elif part["kind"] == "chord":
                            v = VELOCITY.get(ch, 80)
                            base = 12 * (part["octave"] + 1) + root
                            for t in ("1", "3", "5", "7") if "7" in quality else ("1", "3", "5"):
                                note(part["channel"], tick, length, base + tones[t], v)
                        else:
                            # Digits are degrees of the bar's chord (1 3 5 7 9, 2 4 6 its scale steps, 8 the octave);
                            # a letter is the same degree an octave down: a=1 b=2 c=3 d=4 e=5 f=6 g=7.
                            if ch in tones:
                                key = root + tones[ch]
                            elif ch in "abcdefg":
                                key = root + tones["1234567"["abcdefg".index(ch)]] - 12
                            else:
                                fail(rel(score.path), f"line pattern \"{pattern}\": step '{ch}' is not a degree")
                            note(part["channel"], tick, length, 12 * (part["octave"] + 1) + key, 96)
            bar += 1

    # Every obstacle from the music marker on is struck by the accent of its kind.
    accents = []
    for kind, slot in grid.entries:
        beat = grid.beat_of_slot(slot)
        if kind not in score.accents or beat < 0:
            continue
        for drum, velocity in score.accents[kind]:
            note(9, round(beat * TICKS), step_ticks // 2, drum, velocity)
        accents.append({"kind": kind, "slot": slot, "beat": beat, "clip_seconds": round(grid.clip_seconds(beat), 4)})

    out = b"MThd" + struct.pack(">I", 6) + struct.pack(">HHH", 1, 1 + len(tracks), TICKS)
    out += track_chunk(tempo_events)
    for channel in sorted(tracks):
        out += track_chunk(tracks[channel])
    return out, accents


# ---------------------------------------------------------------------------------------------------- measuring

def loudness(path):
    """Integrated loudness (LUFS) and true peak (dBTP) by ffmpeg's EBU R128 meter."""
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true+sample",
                        "-f", "null", "-"], capture_output=True, text=True, check=True)
    summary = r.stderr[r.stderr.rfind("Summary:"):]
    i = float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1))
    true_peak = float(re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf)", summary).group(1))
    sample_peak = float(re.search(r"Sample peak:\s+Peak:\s+(-?[\d.]+|-inf)", summary).group(1))
    return i, true_peak, sample_peak


def samples_of(path, rate=RATE):
    """Mono 16-bit samples of a sound file, by sox."""
    raw = subprocess.run(["sox", "-R", "-D", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                          "-r", str(rate), "-"], capture_output=True, check=True).stdout
    a = array.array("h")
    a.frombytes(raw)
    if sys.byteorder == "big":
        a.byteswap()
    return a


def onsets(path):
    """Onset times (seconds) from the rise of short-window energy: where a new sound starts."""
    rate = 11025
    a = samples_of(path, rate)
    hop = 55  # 5 ms
    energy = []
    prev = 0
    for i in range(0, len(a) - hop, hop):
        e = 0
        for j in range(i, i + hop):
            d = a[j] - prev  # first difference: a cheap high-pass, so the kick's boom does not mask the rest
            prev = a[j]
            e += d * d
        energy.append(math.log10(e + 1))
    found = []
    for k in range(4, len(energy) - 1):
        rise = energy[k] - min(energy[k - 4:k])
        if rise > 0.35 and energy[k] >= energy[k + 1] - 0.05 and (not found or k * hop / rate - found[-1] > 0.05):
            found.append(k * hop / rate)
    return found


def accents_heard(path, accents, tolerance=0.025):
    times = onsets(path)
    hit = 0
    for a in accents:
        t = a["clip_seconds"]
        if any(abs(o - t) <= tolerance for o in times):
            hit += 1
    return hit, len(times)


# ---------------------------------------------------------------------------------------------------- building

def tool_versions():
    first = lambda args: subprocess.run(args, capture_output=True, text=True).stdout.splitlines()[0].strip()
    return {
        "fluidsynth": first(["fluidsynth", "--version"]),
        "sox": first(["sox", "--version"]),
        "oggenc": first(["oggenc", "--version"]),
        "ffmpeg": first(["ffmpeg", "-version"]),
        "soundfont": f"TimGM6mb.sf2 (Debian timgm6mb-soundfont) sha256 {sha256(SOUNDFONT)}",
    }


def to_loudness(source, mixed, target):
    """Loudness to the target with a limiter a little under full scale (and no DC or rumble under 20 Hz), settled
    over a few passes since the limiter takes some of the level."""
    gain = 0.0
    for _ in range(3):
        run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", source, "-af",
             f"highpass=f=20,volume={gain:.3f}dB,alimiter=limit=0.75:level=false:attack=2:release=40", "-c:a", "pcm_f32le",
             mixed])
        lufs, _, _ = loudness(mixed)
        if abs(lufs - target) < 0.2:
            break
        gain += target - lufs


def build_song(score_path, work, target):
    score = Score(score_path)
    level_path = os.path.join(CONTENT, "levels", score.settings["level"][0])
    level = read_level(level_path)
    grid = BeatGrid(level)
    name = os.path.splitext(os.path.basename(score_path))[0]
    stem = name[0].upper() + name[1:]
    length = float(score.settings["length"][0])
    if length < grid.clip_seconds(grid.end):
        fail(rel(score_path), f"length {length} s ends before the end marker at {grid.clip_seconds(grid.end):.2f} s")
    midi, accents = build_midi(score, grid)
    mid = os.path.join(work, stem + ".mid")
    with open(mid, "wb") as f:
        f.write(midi)
    raw = os.path.join(work, stem + ".raw.wav")
    run(["fluidsynth", "-n", "-i", "-q", "-g", "0.5", "-r", str(RATE), "-O", "float", "-T", "wav", "-F", raw,
         SOUNDFONT, mid])
    # The clip's exact length, with the last 0.3 s faded so the tail never stops on a click.
    cut = os.path.join(work, stem + ".cut.wav")
    run(["sox", "-R", "-D", raw, "-e", "floating-point", "-b", "32", cut, "pad", "0", str(length), "trim", "0",
         str(length), "fade", "t", "0", str(length), "0.3"])
    mixed = os.path.join(work, stem + ".mix.wav")
    to_loudness(cut, mixed, target)
    out = os.path.join(CONTENT, "resources", "Songs", stem + ".ogg")
    run(["oggenc", "-Q", "-s", score.settings["serial"][0], "-q", "4", "-o", out, mixed])
    decoded = os.path.join(work, stem + ".decoded.wav")
    run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", out, "-c:a", "pcm_f32le", decoded])
    lufs, true_peak, sample_peak = loudness(decoded)
    heard, found = accents_heard(decoded, accents)
    momentary = momentary_loudness(decoded)
    p95 = momentary[int(len(momentary) * 0.95)]
    stats = run(["sox", decoded, "-n", "stats"]).stderr
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+)", stats).group(1))
    length_read = float(run(["soxi", "-D", out]).stdout)
    preview = [float(x) for x in score.settings["preview"]]
    print(f"{stem}: {length_read:.2f} s, {lufs:.1f} LUFS, true peak {true_peak:.1f} dBTP, sample peak "
          f"{sample_peak:.1f} dBFS, RMS {rms:.1f} dB, momentary p95 {p95:.1f} LUFS, {heard}/{len(accents)} obstacle "
          f"accents heard as onsets (±25 ms; {found} onsets), {os.path.getsize(out) // 1024} KiB")
    return {
        "name": stem,
        "file": rel(out),
        "sha256": sha256(out),
        "sources": {rel(p): sha256(p) for p in (score_path, level_path, os.path.abspath(__file__))},
        "title": " ".join(score.settings.get("title", [])).strip('"'),
        "length_seconds": round(length_read, 4),
        "music_seconds": round(grid.clip_seconds(grid.end), 4),
        "loudness_lufs": lufs,
        "true_peak_dbtp": true_peak,
        "sample_peak_dbfs": sample_peak,
        "momentary_p95_lufs": p95,
        "preview": {"start": preview[0], "length": preview[1]},
        "accents_heard": heard,
        "accents": accents,
    }


def momentary_loudness(path, pad=0.0):
    """Every momentary loudness (LUFS, 400 ms windows every 100 ms) ffmpeg's EBU R128 meter reports."""
    chain = (f"apad=pad_dur={pad}," if pad else "") + "ebur128=framelog=verbose"
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-loglevel", "verbose", "-i", path, "-af", chain,
                        "-f", "null", "-"], capture_output=True, text=True, check=True)
    return sorted(float(m) for m in re.findall(r"M:\s*(-?[\d.]+)", r.stderr))


def sample_peak(path):
    stats = run(["sox", path, "-n", "stats"]).stderr
    return float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", stats).group(1))


def build_effects(work, target):
    """Each line of effects.txt: NAME: sox arguments after `sox -n OUT` (synth, shaping, fades).

    An effect is set to a loudest momentary loudness of `target` (the meter's 400 ms window, the effect padded with
    silence), or as near as a -1 dBFS peak allows, so every cue stands above the music around it."""
    recipes = os.path.join(MUSIC, "effects.txt")
    built = []
    with open(recipes, encoding="utf-8") as f:
        lines = [(n, l.split("#", 1)[0].strip()) for n, l in enumerate(f, 1)]
    for number, line in lines:
        if not line:
            continue
        name, _, recipe = line.partition(":")
        if not recipe.strip():
            fail(f"{rel(recipes)}: line {number}", "NAME: sox effects")
        name = name.strip()
        tmp = os.path.join(work, name + ".fx.wav")
        made = run(["sox", "-R", "-r", str(RATE), "-n", "-r", str(RATE), "-e", "floating-point", "-b", "32", tmp] + recipe.split())
        if "clipped" in made.stderr:
            fail(f"{rel(recipes)}: line {number}", f"{name} clips inside sox ({made.stderr.strip()}); add a gain -6")
        mono = os.path.join(work, name + ".mono.wav")
        run(["sox", "-R", "-D", tmp, "-c", "1", mono])
        gain = min(target - momentary_loudness(mono, 0.5)[-1], -1.0 - sample_peak(mono))
        out = os.path.join(CONTENT, "resources", "Sounds", name + ".wav")
        run(["sox", "-R", "-D", mono, "-e", "signed", "-b", "16", out, "gain", f"{gain:.2f}"])
        peak = sample_peak(out)
        loudest = momentary_loudness(out, 0.5)[-1]
        length = float(run(["soxi", "-D", out]).stdout)
        print(f"{name}: {length:.3f} s, peak {peak:.1f} dBFS, loudest momentary {loudest:.1f} LUFS")
        built.append({"name": name, "file": rel(out), "sha256": sha256(out), "length_seconds": round(length, 4),
                      "sample_peak_dbfs": peak, "momentary_max_lufs": loudest})
    return built, {rel(recipes): sha256(recipes), rel(os.path.abspath(__file__)): sha256(os.path.abspath(__file__))}


# ---------------------------------------------------------------------------------------------------- the story

STORY = os.path.join(CONTENT, "resources", "Story")


def loop_over(raw, length, out, work, stem, crossfade):
    """Cuts `raw` to `length` seconds that loop: what follows the cut (up to 4 s) is laid over the start, so the
    loop's end runs on into its start. Music rings on, so its tail is simply added (`crossfade` 0); a steady sound
    is crossfaded over `crossfade` seconds instead, so the start does not come out twice as loud."""
    body = os.path.join(work, stem + ".body.wav")
    tail = os.path.join(work, stem + ".tail.wav")
    fade_in = ["fade", "q", str(crossfade)] if crossfade else []
    fade_out = ["fade", "q", "0", str(crossfade), str(crossfade)] if crossfade else []
    run(["sox", "-R", "-D", raw, "-e", "floating-point", "-b", "32", "-c", "1", body, "pad", "0", str(length), "trim", "0",
         str(length)] + fade_in)
    run(["sox", "-R", "-D", raw, "-e", "floating-point", "-b", "32", "-c", "1", tail, "pad", "0", "4", "trim", str(length),
         str(crossfade or 4)] + fade_out)
    run(["sox", "-R", "-D", "-m", body, tail, "-e", "floating-point", "-b", "32", out, "trim", "0", str(length)])


def measure(out, decoded):
    run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", out, "-c:a", "pcm_f32le", decoded])
    lufs, true_peak, sample_peak = loudness(decoded)
    return {"length_seconds": round(float(run(["soxi", "-D", out]).stdout), 4), "loudness_lufs": lufs,
            "true_peak_dbtp": true_peak, "sample_peak_dbfs": sample_peak}


def build_story_music(score_path, work, target, out_dir=None, prefix="Story/Music/"):
    """A loop score (a `tempo`, no level) as a seamless Ogg loop under `out_dir`, named `prefix` + its stem."""
    out_dir = out_dir or os.path.join(STORY, "Music")
    score = Score(score_path, Score.LOOP)
    bars = sum(s[1] for s in score.sections)
    tempo = float(score.settings["tempo"][0])
    grid = BeatGrid({"bpm": tempo, "speed": 1.0, "accel": 0.0, "slots_per_beat": 1,
                     "entries": [("M", 0), ("X", bars * 4)]})
    name = os.path.splitext(os.path.basename(score_path))[0]
    stem = name[0].upper() + name[1:]
    loop_seconds = bars * 4 * 60.0 / tempo
    midi, _ = build_midi(score, grid)
    mid = os.path.join(work, stem + ".mid")
    with open(mid, "wb") as f:
        f.write(midi)
    raw = os.path.join(work, stem + ".raw.wav")
    run(["fluidsynth", "-n", "-i", "-q", "-g", "0.5", "-r", str(RATE), "-O", "float", "-T", "wav", "-F", raw,
         SOUNDFONT, mid])
    looped = os.path.join(work, stem + ".loop.wav")
    loop_over(raw, loop_seconds, looped, work, stem, 0)
    mixed = os.path.join(work, stem + ".mix.wav")
    to_loudness(looped, mixed, target)
    out = os.path.join(out_dir, stem + ".ogg")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    run(["oggenc", "-Q", "-s", score.settings["serial"][0], "-q", "4", "-o", out, mixed])
    m = measure(out, os.path.join(work, stem + ".decoded.wav"))
    print(f"{prefix}{stem}: {m['length_seconds']:.2f} s loop of {bars} bars at {tempo:g} bpm, "
          f"{m['loudness_lufs']:.1f} LUFS, true peak {m['true_peak_dbtp']:.1f} dBTP, {os.path.getsize(out) // 1024} KiB")
    return dict({"name": prefix + stem, "file": rel(out), "sha256": sha256(out),
                 "sources": {rel(p): sha256(p) for p in (score_path, os.path.abspath(__file__))},
                 "title": " ".join(score.settings.get("title", [])).strip('"'), "tempo": tempo, "bars": bars,
                 "loop_seconds": round(loop_seconds, 4)}, **m)


def build_story_sounds(work):
    """Each line of story_sounds.txt: NAME loop SERIAL LUFS: recipe, or NAME once LUFS: recipe (see the file)."""
    recipes = os.path.join(MUSIC, "story_sounds.txt")
    built = []
    with open(recipes, encoding="utf-8") as f:
        lines = [(n, l.split("#", 1)[0].strip()) for n, l in enumerate(f, 1)]
    for number, line in lines:
        if not line:
            continue
        where = f"{rel(recipes)}: line {number}"
        head, _, recipe = line.partition(":")
        words = head.split()
        if not recipe.strip() or len(words) < 3 or words[1] not in ("loop", "once") or \
                len(words) != (4 if words[1] == "loop" else 3):
            fail(where, "NAME loop SERIAL LUFS: sox effects, or NAME once LUFS: sox effects")
        name, kind = words[0], words[1]
        try:
            target = float(words[-1])
        except ValueError:
            fail(where, f"\"{words[-1]}\" is no loudness in LUFS")
        stem = name.replace("/", "_")
        tmp = os.path.join(work, stem + ".fx.wav")
        made = run(["sox", "-R", "-r", str(RATE), "-n", "-r", str(RATE), "-e", "floating-point", "-b", "32", tmp] +
                   recipe.split())
        if "clipped" in made.stderr:
            fail(where, f"{name} clips inside sox ({made.stderr.strip()}); add a gain -6")
        mono = os.path.join(work, stem + ".mono.wav")
        run(["sox", "-R", "-D", tmp, "-c", "1", mono])
        entry = {"name": "Story/" + name, "kind": kind}
        if kind == "loop":
            length = float(run(["soxi", "-D", mono]).stdout) - 2
            looped = os.path.join(work, stem + ".loop.wav")
            loop_over(mono, length, looped, work, stem, 2)
            mixed = os.path.join(work, stem + ".mix.wav")
            to_loudness(looped, mixed, target)
            out = os.path.join(STORY, name + ".ogg")
            os.makedirs(os.path.dirname(out), exist_ok=True)
            run(["oggenc", "-Q", "-s", words[2], "-q", "4", "-o", out, mixed])
            entry.update(measure(out, os.path.join(work, stem + ".decoded.wav")))
            entry["loop_seconds"] = round(length, 4)
            print(f"Story/{name}: {entry['length_seconds']:.2f} s loop, {entry['loudness_lufs']:.1f} LUFS")
        else:
            gain = min(target - momentary_loudness(mono, 0.5)[-1], -1.0 - sample_peak(mono))
            out = os.path.join(STORY, name + ".wav")
            os.makedirs(os.path.dirname(out), exist_ok=True)
            run(["sox", "-R", "-D", mono, "-e", "signed", "-b", "16", out, "gain", f"{gain:.2f}"])
            entry.update({"length_seconds": round(float(run(["soxi", "-D", out]).stdout), 4),
                          "sample_peak_dbfs": sample_peak(out), "momentary_max_lufs": momentary_loudness(out, 0.5)[-1]})
            print(f"Story/{name}: {entry['length_seconds']:.3f} s, peak {entry['sample_peak_dbfs']:.1f} dBFS, "
                  f"loudest momentary {entry['momentary_max_lufs']:.1f} LUFS")
        entry.update({"file": rel(out), "sha256": sha256(out), "target_lufs": target})
        built.append(entry)
    return built, {rel(recipes): sha256(recipes), rel(os.path.abspath(__file__)): sha256(os.path.abspath(__file__))}


def main():
    for tool in ("fluidsynth", "sox", "soxi", "oggenc", "ffmpeg"):
        if subprocess.run(["sh", "-c", f"command -v {tool}"], capture_output=True).returncode:
            sys.exit(f"build_audio: {tool} is missing (apt-get install fluidsynth timgm6mb-soundfont sox "
                     "vorbis-tools ffmpeg)")
    if not os.path.exists(SOUNDFONT):
        sys.exit(f"build_audio: {SOUNDFONT} is missing (apt-get install timgm6mb-soundfont)")
    manifest_path = os.path.join(MUSIC, "manifest.json")
    old = {}
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as f:
            old = json.load(f)
    target = -14.0
    effect_target = -10.0
    wanted = set(sys.argv[1:])
    scores = sorted(f for f in os.listdir(MUSIC) if f.endswith(".score"))
    songs = {s["name"]: s for s in old.get("songs", [])}
    story_dir = os.path.join(MUSIC, "story")
    loops = sorted(f for f in os.listdir(story_dir) if f.endswith(".score"))
    story_music = {s["name"]: s for s in old.get("story_music", [])}
    menu_dir = os.path.join(MUSIC, "menu")
    menu_loops = sorted(f for f in os.listdir(menu_dir) if f.endswith(".score"))
    menu_music = {s["name"]: s for s in old.get("menu_music", [])}
    with tempfile.TemporaryDirectory() as work:
        for f in scores:
            stem = f[0].upper() + f[1:-len(".score")]
            if not wanted or stem in wanted:
                songs[stem] = build_song(os.path.join(MUSIC, f), work, target)
        for f in loops:
            stem = f[0].upper() + f[1:-len(".score")]
            if not wanted or stem in wanted:
                story_music["Story/Music/" + stem] = build_story_music(os.path.join(story_dir, f), work, target)
        for f in menu_loops:
            stem = f[0].upper() + f[1:-len(".score")]
            if not wanted or stem in wanted:
                menu_music["Music/" + stem] = build_story_music(os.path.join(menu_dir, f), work, target,
                                                               os.path.join(CONTENT, "resources", "Music"), "Music/")
        effects, effect_sources = build_effects(work, effect_target)
        story_sounds, story_sources = build_story_sounds(work)
    manifest = {
        "notes": "Written by tools/content/build_audio.py: do not edit. Hashes of every source and output, the "
                 "tools that made them, and measurements of the committed files (loudness by ffmpeg's EBU R128 "
                 "meter on the decoded Ogg; sample peaks in dBFS). accents: the clip time of every obstacle the "
                 "song strikes; preview: the song selection's cut (seconds into the song). story_music: the story's "
                 "loops (loop_seconds: the score's bars); story_sounds: its ambience, beeps and effects; menu_music: the "
                 "front end's loops, made like the story's.",
        "loudness_target_lufs": target,
        "effect_target_lufs": effect_target,
        "tools": tool_versions(),
        "songs": [songs[k] for k in sorted(songs)],
        "effects": {"sources": effect_sources, "files": effects},
        "story_music": [story_music[k] for k in sorted(story_music)],
        "story_sounds": {"sources": story_sources, "files": story_sounds},
        "menu_music": [menu_music[k] for k in sorted(menu_music)],
    }
    with open(manifest_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")
    os.replace(manifest_path + ".tmp", manifest_path)


if __name__ == "__main__":
    main()
