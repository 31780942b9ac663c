#!/usr/bin/env python3
"""Compares two PNG screenshots: same size, near-identical pixels, and more than a handful of colours.

Usage: png_compare.py GOT.png WANT.png
Reads 8-bit RGB/RGBA PNGs with the standard library only (what SDL writes).
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA, non-interlaced PNGs are read here")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = [tuple(r[x * bpp:x * bpp + 3]) for r in rows for x in range(width)]
    return width, height, pixels


def main():
    got, want = read_png(sys.argv[1]), read_png(sys.argv[2])
    if got[:2] != want[:2]:
        sys.exit(f"size {got[0]}x{got[1]}, expected {want[0]}x{want[1]}")
    colours = len(set(got[2]))
    if colours < 50:
        sys.exit(f"only {colours} colours: the screen is blank or unstyled")
    diff = sum(abs(a - b) for p, q in zip(got[2], want[2]) for a, b in zip(p, q))
    mean = diff / (len(got[2]) * 3)
    if mean > 2.0:
        sys.exit(f"mean channel difference {mean:.2f} from the expected screen")
    print(f"{colours} colours, mean channel difference {mean:.3f}")


if __name__ == "__main__":
    main()
