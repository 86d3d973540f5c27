#!/usr/bin/env python3
"""Writes the committed seed corpus of the player's fuzz target: small movies with the tags and
scripts Quillo's movies use (shapes with solid, gradient and bitmap fills and strokes, a
lossless bitmap, a sprite with a label, a button with press and key actions, a font with a
glyph and a text field bound to a variable, frame scripts with paths, targets, jumps and a
movie load) and damaged copies of them (cut short, a tag length past the end, flipped bytes,
a compressed body cut). Run from anywhere; it rewrites its own files in corpus/ and leaves any
other file there (kept crash inputs) alone."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


class Bits:
    def __init__(self):
        self.bits = []

    def u(self, v, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((v >> i) & 1)

    def s(self, v, n):
        self.u(v & ((1 << n) - 1), n)

    def bytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))


def nbits(*vals):
    n = 1
    for v in vals:
        while not (-(1 << (n - 1)) <= v < (1 << (n - 1))):
            n += 1
    return n


def rect(x0, x1, y0, y1):
    b = Bits()
    n = nbits(x0, x1, y0, y1)
    b.u(n, 5)
    for v in (x0, x1, y0, y1):
        b.s(v, n)
    return b.bytes()


def matrix(tx, ty, sx=None):
    b = Bits()
    if sx is None:
        b.u(0, 1)
    else:
        n = nbits(sx)
        b.u(1, 1)
        b.u(n, 5)
        b.s(sx, n)
        b.s(sx, n)
    b.u(0, 1)
    n = nbits(tx, ty)
    b.u(n, 5)
    b.s(tx, n)
    b.s(ty, n)
    return b.bytes()


def tag(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def box_records(w, h, line=False):
    b = Bits()
    b.u(1, 4)
    b.u(1 if line else 0, 4)
    b.u(0, 1)
    b.u(0b01101 if line else 0b00101, 5)
    b.u(2, 5)
    b.s(0, 2)
    b.s(0, 2)
    b.u(1, 1)
    if line:
        b.u(1, 1)
    for dx, dy in ((w, 0), (0, h), (-w, 0)):
        n = nbits(dx, dy)
        b.u(1, 1)
        b.u(1, 1)
        b.u(max(n, 2) - 2, 4)
        b.u(0, 1)
        b.u(1 if dx == 0 else 0, 1)
        b.s(dy if dx == 0 else dx, max(n, 2))
    # A curve back to the start.
    n = nbits(-w, h, 0, -2 * h)
    b.u(1, 1)
    b.u(0, 1)
    b.u(n - 2, 4)
    b.s(0, n)
    b.s(-h, n)
    b.s(0, n)
    b.s(0, n)
    b.u(0, 6)
    return b.bytes()


def shape(cid, fill, w=400, h=300, line=False):
    body = struct.pack("<H", cid) + rect(0, w, 0, h) + b"\x01" + fill
    body += (b"\x01" + struct.pack("<H", 40) + b"\x00\x00\x80\xff") if line else b"\x00"
    return tag(32, body + box_records(w, h, line))


def solid(rgba):
    return b"\x00" + struct.pack(">I", rgba)


def gradient():
    return b"\x10" + matrix(200, 150, 1 << 15) + b"\x02\x00\xff\x00\x00\xff\xff\x00\x00\xff\xff"


def bitmap_fill(bid, kind=0x41):
    return bytes([kind]) + struct.pack("<H", bid) + matrix(0, 0, 20 << 16)


def lossless2(bid, w, h):
    raw = b"".join(struct.pack(">I", 0xFF000000 | (x * 40 << 16) | (y * 40)) for y in range(h)
                   for x in range(w))
    return tag(36, struct.pack("<HBHH", bid, 5, w, h) + zlib.compress(raw))


def place(cid, depth, x=0, y=0, name=None, clip=None):
    flags = 0x06 | (0x20 if name else 0) | (0x40 if clip else 0)
    body = struct.pack("<BHH", flags, depth, cid) + matrix(x * 20, y * 20)
    if name:
        body += name.encode() + b"\0"
    if clip:
        body += struct.pack("<H", clip)
    return tag(26, body)


def push_s(s):
    p = b"\x00" + s.encode() + b"\0"
    return b"\x96" + struct.pack("<H", len(p)) + p


def push_i(v):
    return b"\x96\x05\x00\x07" + struct.pack("<i", v)


def act(*parts):
    return b"".join(parts) + b"\0"


def doaction(*parts):
    return tag(12, act(*parts))


SHOW = tag(1, b"")
END = b"\0\0"


def movie(tags, frames, w=320, h=240, compressed=True):
    body = rect(0, w * 20, 0, h * 20) + struct.pack("<HH", 12 << 8, frames) + b"".join(tags) + END
    if compressed:
        return b"CWS\x06" + struct.pack("<I", len(body) + 8) + zlib.compress(body)
    return b"FWS\x06" + struct.pack("<I", len(body) + 8) + body


def font():
    glyph = box_records(1024, -800)
    body = struct.pack("<HBBB", 7, 0x84, 0, 4) + b"Sans" + struct.pack("<H", 1)
    body += struct.pack("<HH", 4, 4 + len(glyph)) + glyph + struct.pack("<H", ord("A"))
    body += struct.pack("<hhh", 900, 200, 0) + struct.pack("<h", 1100) + rect(0, 1024, -800, 0)
    body += struct.pack("<H", 0)
    return tag(48, body)


def edit_text(cid, var):
    body = struct.pack("<H", cid) + rect(0, 4000, 0, 600) + bytes([0x85, 0x01])
    body += struct.pack("<HH", 7, 400) + b"\x00\x00\x00\xff" + var.encode() + b"\0" + b"AAA\0"
    return tag(37, body)


def button(cid, up):
    rec = bytes([0x0F]) + struct.pack("<HH", up, 1) + matrix(0, 0) + b"\x00" + b"\x00"
    press = act(push_s("/:clicked"), push_i(1), b"\x1d", b"\x81\x02\x00\x02\x00")
    key = act(push_s("key"), push_s("k"), b"\x1d")
    conds = struct.pack("<HH", 4 + len(press), 0x08) + press + struct.pack("<HH", 0, 107 << 9) + key
    return tag(34, struct.pack("<HB", cid, 0) + struct.pack("<H", 2 + len(rec)) + rec + conds)


def sprite(cid, frames, tags):
    return tag(39, struct.pack("<HH", cid, frames) + b"".join(tags) + END)


def full():
    test = push_s("i") + b"\x1c" + push_i(3) + b"\x0f" + b"\x12"
    body = push_s("i") + push_s("i") + b"\x1c" + push_i(1) + b"\x0a" + b"\x1d"
    body += b"\x99\x02\x00" + struct.pack("<h", -(len(test) + 5 + len(body) + 5))
    loop = act(push_s("i"), push_i(0), b"\x1d", test, b"\x9d\x02\x00" + struct.pack("<h", len(body)),
               body)
    return [
        tag(9, b"\xee\xee\xee"),
        lossless2(1, 4, 4),
        shape(2, solid(0xFF0000FF), line=True),
        shape(3, gradient()),
        shape(4, bitmap_fill(1)),
        shape(5, bitmap_fill(1, 0x42)),
        font(),
        edit_text(8, "/:msg"),
        sprite(9, 2, [place(2, 1), tag(43, b"two\0"), SHOW, place(3, 2), doaction(b"\x07"), SHOW]),
        button(10, 2),
        place(4, 1, clip=3),
        place(3, 2),
        place(9, 3, 10, 10, name="spr"),
        place(10, 4, 100, 100),
        place(8, 5, 0, 200),
        doaction(push_s("/:msg"), push_s("AA"), b"\x1d",
                 push_s("spr"), b"\x20", b"\x06", push_s(""), b"\x20",
                 push_s("spr:two"), b"\x9f\x01\x00\x00",
                 push_s("spr"), push_i(0), push_i(50), b"\x23",
                 push_s("x"), push_s("spr"), push_i(0), b"\x22", b"\x1d",
                 push_s("snd"), push_i(0), push_s("Sound"), b"\x40", b"\x1d",
                 push_i(50), push_i(1), push_s("snd"), b"\x1c", push_s("setVolume"), b"\x52", b"\x17",
                 push_s("seg.swf"), push_s("spr"), b"\x9a\x01\x00\x40",
                 b"\x83\x0a\x00http:/x\0\0\0"),
        doaction(loop[:-1]),
        SHOW,
        tag(26, struct.pack("<BH", 0x05, 3) + matrix(400, 400)),
        tag(28, struct.pack("<H", 2)),
        SHOW,
    ]


files = {
    "full": movie(full(), 2),
    "full-fws": movie(full(), 2, compressed=False),
    "rect": movie([shape(1, solid(0x00FF00FF)), place(1, 1), SHOW], 1),
}
base = files["full-fws"]
files["cut-half"] = base[: len(base) // 2]
files["cut-header"] = base[:20]
files["compressed-cut"] = files["full"][: len(files["full"]) * 2 // 3]
damaged = bytearray(base)
for i in range(40, len(damaged), 37):
    damaged[i] ^= 0x5A
files["flipped"] = bytes(damaged)
longtag = bytearray(base)
longtag[21:23] = struct.pack("<H", 26 << 6 | 63)
files["tag-past-end"] = bytes(longtag[:23]) + b"\xff\xff\xff\x7f" + bytes(longtag[23:])
files["empty"] = b""

os.makedirs(OUT, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(OUT, name + ".swf"), "wb") as f:
        f.write(data)
