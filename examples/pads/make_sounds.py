#!/usr/bin/env python3
"""Writes the four WAV files the pads example embeds: short notes of C, E, G and the C above
(16-bit mono PCM at 11 025 Hz, 2 s each), a sine with its overtone that dies away."""
import math
import struct
import wave

RATE = 11025
NOTES = [("c.wav", 261.63), ("e.wav", 329.63), ("g.wav", 392.00), ("c2.wav", 523.25)]

for name, frequency in NOTES:
    samples = []
    count = int(RATE * 2.0)
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, i / 80) * math.exp(-2.2 * t)
        value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
        samples.append(int(max(-1, min(1, 0.6 * envelope * value)) * 32767))
    with wave.open(name, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))
