#!/usr/bin/env python3
"""Writes start.wav, the start sound: a soft rising chime of four bell-like
notes. Run again only to change the sound; the WAV file is kept in the tree."""

import math
import struct
import sys
import wave

RATE = 22050
LENGTH = 1.3  # seconds

# (start in seconds, frequency in Hz, loudness): C5 E5 G5 C6, the last held.
NOTES = [(0.00, 523.25, 0.30), (0.12, 659.25, 0.28), (0.24, 783.99, 0.26), (0.36, 1046.50, 0.30)]


def bell(t, freq):
    # A struck tone: the fundamental with two quieter, faster-fading partials.
    decay = math.exp(-t * 3.2)
    return decay * (math.sin(2 * math.pi * freq * t)
                    + 0.35 * math.exp(-t * 4.0) * math.sin(2 * math.pi * freq * 2.0 * t)
                    + 0.12 * math.exp(-t * 6.0) * math.sin(2 * math.pi * freq * 3.01 * t))


def main(path):
    frames = bytearray()
    total = int(RATE * LENGTH)
    for i in range(total):
        t = i / RATE
        v = 0.0
        for start, freq, loud in NOTES:
            if t >= start:
                dt = t - start
                attack = min(1.0, dt / 0.004)  # no click at the start of a note
                v += loud * attack * bell(dt, freq)
        fade = min(1.0, (total - i) / (RATE * 0.15))  # and none at the end
        frames += struct.pack('<h', int(max(-1.0, min(1.0, v * 0.8 * fade)) * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'start.wav')
