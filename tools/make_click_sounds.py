#!/usr/bin/python3
"""Writes res/snd/{default,cowbell,wood}/click_{normal,accent,strong}.wav.

RIFF/WAVE, format code 3 (IEEE float), 32 bits, mono, 48000 Hz, 1920 samples (40 ms; the native
engine takes at most 2048). Three timbres; within a set the stronger click is higher and louder.
Standard library only; the output is deterministic. Run: tools/make_click_sounds.py [RES_DIR]
"""
import math
import os
import random
import struct
import sys

RATE = 48000
LENGTH = 1920
FADE = 96  # raised-cosine fade at the end, so no set ends on a step

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "res")

# strength name -> (pitch factor, peak level)
STRENGTHS = {"normal": (1.0, 0.45), "accent": (1.26, 0.65), "strong": (1.5, 0.9)}


def env(t, tau, attack=0.0005):
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / tau)


def default_click(pitch, _rng):
    f = 1000.0 * pitch
    return [env(t, 0.008) * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 2 * f * t))
            for t in (n / RATE for n in range(LENGTH))]


def cowbell_click(pitch, _rng):
    # Two detuned square-like tones (odd harmonics, kept below Nyquist), the classic cowbell pair.
    def square(f, t):
        return sum(math.sin(2 * math.pi * k * f * t) / k for k in (1, 3, 5, 7) if k * f < RATE / 2 * 0.9)

    f1, f2 = 560.0 * pitch, 845.0 * pitch
    return [env(t, 0.012, 0.0008) * (square(f1, t) + 0.8 * square(f2, t))
            for t in (n / RATE for n in range(LENGTH))]


def wood_click(pitch, rng):
    f1, f2 = 1800.0 * pitch, 2900.0 * pitch
    out = []
    for n in range(LENGTH):
        t = n / RATE
        noise = rng.uniform(-1.0, 1.0) * env(t, 0.0015, 0.0001)
        body = env(t, 0.005, 0.0002) * math.sin(2 * math.pi * f1 * t) + \
            0.5 * env(t, 0.003, 0.0002) * math.sin(2 * math.pi * f2 * t)
        out.append(0.6 * noise + body)
    return out


SETS = {"default": default_click, "cowbell": cowbell_click, "wood": wood_click}


def finish(samples, level):
    for i in range(FADE):
        samples[LENGTH - FADE + i] *= 0.5 * (1 + math.cos(math.pi * (i + 1) / FADE))
    peak = max(abs(s) for s in samples)
    return [s * level / peak for s in samples]


def wav_bytes(samples):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHHH", 3, 1, RATE, RATE * 4, 4, 32, 0)  # 18 bytes, cbSize 0
    fact = struct.pack("<I", len(samples))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + \
        b"fact" + struct.pack("<I", len(fact)) + fact + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    for set_name, make in SETS.items():
        folder = os.path.join(RES, "snd", set_name)
        os.makedirs(folder, exist_ok=True)
        for strength, (pitch, level) in STRENGTHS.items():
            rng = random.Random("%s-%s" % (set_name, strength))
            samples = finish(make(pitch, rng), level)
            path = os.path.join(folder, "click_%s.wav" % strength)
            with open(path, "wb") as f:
                f.write(wav_bytes(samples))
            print("wrote", path)


if __name__ == "__main__":
    main()
