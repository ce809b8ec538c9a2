#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of the wave reader's fuzz target: a few tiny WAV files in the
shapes the reader has to handle (finished, never finished, cut short, compressed, odd).
Run from anywhere: python3 fuzz/make-wave-seeds.py"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "wave_reader")


def chunk(cid, body, size=None):
    data = cid + struct.pack("<I", len(body) if size is None else size) + body
    return data + (b"\0" if len(body) & 1 else b"")


def fmt_pcm(rate, bits, ch):
    block = ch * bits // 8
    return struct.pack("<HHIIHH", 1, ch, rate, rate * block, block, bits)


def fmt_other(tag, ch, rate, avg, block, bits, extra):
    return struct.pack("<HHIIHHH", tag, ch, rate, avg, block, bits, len(extra)) + extra


def info(*items):
    body = b"INFO"
    for cid, text in items:
        body += chunk(cid, text.encode() + b"\0")
    return chunk(b"LIST", body)


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


tone8 = bytes((128 + (40 if (i // 4) % 2 else -40)) & 0xFF for i in range(64))
tone16 = b"".join(struct.pack("<h", 3000 if (i // 4) % 2 else -3000) for i in range(32))

seeds = {
    "pcm8-mono.wav": riff(chunk(b"fmt ", fmt_pcm(8000, 8, 1)), chunk(b"data", tone8),
                          info((b"ISFT", "Sentrel"))),
    "pcm16-stereo.wav": riff(chunk(b"fmt ", fmt_pcm(11025, 16, 2)), chunk(b"data", tone16)),
    "pcm8-odd.wav": riff(chunk(b"fmt ", fmt_pcm(8000, 8, 1)), chunk(b"data", tone8[:33]),
                         info((b"ISFT", "Sentrel"), (b"ICMT", "odd"))),
    "gsm-fact.wav": riff(chunk(b"fmt ", fmt_other(0x31, 1, 8000, 1625, 65, 0, struct.pack("<H", 320))),
                         chunk(b"data", bytes(range(65)) * 2), chunk(b"fact", struct.pack("<I", 640)),
                         info((b"ISFT", "Sentrel"))),
    "adpcm-fmt20.wav": riff(chunk(b"fmt ", fmt_other(0x11, 1, 8000, 4055, 256, 4, struct.pack("<H", 505))),
                            chunk(b"data", bytes(256)), chunk(b"fact", struct.pack("<I", 505))),
    "never-finished.wav": riff(chunk(b"fmt ", fmt_pcm(8000, 16, 1)), b"data" + struct.pack("<I", 0) + tone16,
                               size=0),
    "cut-in-header.wav": riff(chunk(b"fmt ", fmt_pcm(8000, 8, 1)), chunk(b"data", tone8),
                              info((b"ISFT", "Sentrel")))[:44 + 64 + 5],
    "disp-and-junk.wav": riff(chunk(b"fmt ", fmt_pcm(8000, 8, 1)), chunk(b"DISP", b"\x01\0\0\0Title\0"),
                              chunk(b"junk", b"xyz"), chunk(b"data", tone8[:16])),
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {OUT}")
