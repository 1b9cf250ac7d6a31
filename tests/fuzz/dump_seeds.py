#!/usr/bin/env python3
"""Seeds for dump_fuzz: every movie the test programs and examples compile, each compressed as
written and uncompressed ("FWS", so that mutations reach the tags and actions), and hand-made
movies with one of each tag and action kind the check knows, sound or with one fault.

usage: dump_seeds.py VELKARO OUT_DIR
"""

import glob
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def short_tag(code, data):
    return u16(code << 6 | len(data)) + data


def long_tag(code, data):
    return u16(code << 6 | 0x3F) + u32(len(data)) + data


def action(code, payload=b""):
    return bytes([code]) + (u16(len(payload)) + payload if code >= 0x80 else b"")


def push(*values):
    return action(0x96, b"".join(values))


def function2(name, registers, flags, params, body):
    header = name + b"\0" + u16(len(params)) + bytes([registers]) + u16(flags)
    for reg, param in params:
        header += bytes([reg]) + param + b"\0"
    return action(0x8E, header + u16(len(body))) + body


def movie(tags, frames=1):
    # 800 x 600 frame RECT, 32 frames per second
    body = bytes.fromhex("800001F40000017700") + b"\x00\x20" + u16(frames) + tags
    return b"FWS\x09" + u32(len(body) + 8) + body


def action_movie(code):
    return movie(short_tag(69, u32(0)) + long_tag(12, code) + short_tag(1, b"") +
                 short_tag(0, b""))


def hand_made():
    pool = action(0x88, u16(2) + b"trace\0hello\0")
    every_push = push(b"\x00a\0", b"\x01" + struct.pack("<f", 1.5), b"\x02", b"\x03",
                      b"\x04\x01", b"\x05\x01", b"\x06" + struct.pack("<d", 2.5)[4:] +
                      struct.pack("<d", 2.5)[:4], b"\x07" + u32(-2), b"\x08\x00",
                      b"\x09\x01\x00")
    loop = push(b"\x04\x02") + action(0x12) + action(0x9D, u16(5)) + action(0x99, u16(0))
    body = push(b"\x04\x02", b"\x04\x03") + action(0x47) + action(0x3E)
    pixels = zlib.compress(b"\xff\x00\x00\xff" * 4, 9)
    mapped = zlib.compress(b"\x00\x00\x00\xff\xff\xff" + b"\x00\x00\x00\x00\x01\x00\x00\x00", 9)
    seeds = {
        "empty": action_movie(b"\0"),
        "pool_and_pushes": action_movie(pool + every_push + action(0x17) * 10 + b"\0"),
        "branches": action_movie(loop + b"\0"),
        "function2": action_movie(function2(b"f", 4, 0x29, [(2, b"a"), (3, b"b")], body) +
                                  push(b"\x07" + u32(1), b"\x07" + u32(2), b"\x07" + u32(2),
                                       b"\x00f\0") + action(0x3D) + action(0x17) + b"\0"),
        "function": action_movie(action(0x9B, b"g\0" + u16(1) + b"x\0" + u16(2)) +
                                 action(0x17) + action(0x3E) + b"\0"),
        "nested_functions": action_movie(
            function2(b"outer", 3, 0x29, [], function2(b"inner", 2, 0x01, [], action(0x3E)))
            + b"\0"),
        "with": action_movie(push(b"\x00_root\0") + action(0x1C) + action(0x94, u16(2)) +
                             action(0x17) + action(0x17) + b"\0"),
        "try": action_movie(action(0x8F, b"\x07" + u16(1) + u16(1) + u16(1) + b"\x01") +
                            action(0x17) + action(0x17) + action(0x17) + b"\0"),
        "try_named": action_movie(action(0x8F, b"\x01" + u16(1) + u16(1) + u16(0) + b"e\0") +
                                  action(0x17) + action(0x17) + b"\0"),
        "frame_actions": action_movie(action(0x81, u16(0)) + action(0x83, b"u\0t\0") +
                                      action(0x8A, u16(1) + b"\x00") + action(0x8B, b"t\0") +
                                      action(0x8C, b"l\0") + action(0x8D, b"\x01") +
                                      action(0x9A, b"\x00") + action(0x9F, b"\x03" + u16(1)) +
                                      action(0x9E) + action(0x87, b"\x01") + b"\0"),
        "bitmap_argb": movie(long_tag(36, u16(1) + b"\x05" + u16(2) + u16(2) + pixels) +
                             long_tag(56, u16(1) + u16(1) + b"Logo\0") +
                             long_tag(12, b"\0") + short_tag(1, b"") + short_tag(0, b"")),
        "bitmap_mapped": movie(long_tag(20, u16(1) + b"\x03" + u16(1) + u16(2) + b"\x01" +
                                        mapped) + short_tag(1, b"") + short_tag(0, b"")),
        "jpeg": movie(long_tag(21, u16(2) + b"\xff\xd8\xff\xe0\x00\x10JFIF\0\xff\xd9") +
                      long_tag(56, u16(1) + u16(2) + b"Photo\0") + short_tag(1, b"") +
                      short_tag(0, b"")),
        "font3": movie(long_tag(75, u16(3) + b"\x00\x00" + b"\x05Arial" + u16(0)) +
                       short_tag(1, b"") + short_tag(0, b"")),
        "sound_wav": movie(long_tag(14, u16(4) + b"\x3f" + u32(2) + bytes(8)) +
                           long_tag(56, u16(1) + u16(4) + b"Click\0") + short_tag(1, b"") +
                           short_tag(0, b"")),
        "sound_mp3": movie(long_tag(14, u16(5) + b"\x26" + u32(1152) + u16(0) +
                                    (b"\xff\xe3\x10\xc0" + bytes(48)) * 2) +
                           short_tag(1, b"") + short_tag(0, b"")),
        "init_action": movie(long_tag(59, u16(1) + push(b"\x07" + u32(5)) + action(0x17) +
                                      b"\0") + short_tag(1, b"") + short_tag(0, b"")),
        "background": movie(short_tag(69, u32(0)) + short_tag(9, b"\x33\x66\x99") +
                            short_tag(1, b"") + short_tag(0, b"")),
        "two_frames": movie(short_tag(1, b"") + short_tag(1, b"") + short_tag(0, b""), 2),
        # one fault each
        "bad_jump": action_movie(action(0x99, u16(1)) + push(b"\x07" + u32(1)) + b"\0"),
        "bad_with": action_movie(action(0x94, u16(40)) + b"\0"),
        "bad_preload": action_movie(function2(b"f", 1, 0x29, [], action(0x3E)) + b"\0"),
        "bad_pool_index": action_movie(push(b"\x08\x03") + b"\0"),
        "bad_register": action_movie(action(0x87, b"\x09") + b"\0"),
    }
    return seeds


def main():
    velkaro, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    for name, data in hand_made().items():
        with open(os.path.join(out, "made_" + name + ".swf"), "wb") as f:
            f.write(data)
    sources = sorted(glob.glob(os.path.join(root, "tests", "programs", "*.pas")) +
                     glob.glob(os.path.join(root, "examples", "*", "*.pas")))
    written = 0
    with tempfile.TemporaryDirectory() as work:
        for source in sources:
            name = os.path.splitext(os.path.basename(source))[0]
            target = os.path.join(work, name + ".swf")
            run = subprocess.run([velkaro, "compile", source, "-o", target],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if run.returncode != 0 or not os.path.exists(target):
                continue  # the error programs
            with open(target, "rb") as f:
                data = f.read()
            with open(os.path.join(out, "program_" + name + ".swf"), "wb") as f:
                f.write(data)
            plain = b"FWS" + data[3:8] + zlib.decompress(data[8:])
            with open(os.path.join(out, "program_" + name + ".fws.swf"), "wb") as f:
                f.write(plain)
            written += 1
    print("dump seeds: %d hand-made, %d programs" % (len(hand_made()), written))


if __name__ == "__main__":
    main()
