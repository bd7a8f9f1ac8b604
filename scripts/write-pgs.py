#!/usr/bin/env python3
"""Writes a Blu-ray (PGS) subtitle stream as a .sup file, which the ffmpeg command copies into other
containers but cannot encode.

Usage: write-pgs.py <output.sup> <events> [width height]

Event i is shown from 0.4 + 0.5 i s to 0.4 + 0.5 i + 0.3 s: a 64x16 rectangle of one colour whose
position differs per event, on a 1920x1080 (or the given) canvas.
"""

import struct
import sys

PCS, WDS, PDS, ODS, END = 0x16, 0x17, 0x14, 0x15, 0x80


def segment(pts, kind, body):
    """One segment: magic, presentation and decode times on the 90 kHz clock, type and size."""
    return b'PG' + struct.pack('>IIBH', pts, pts, kind, len(body)) + body


def composition(width, height, number, objects, x=0, y=0):
    # Frame rate code 0x10; an epoch start with an object, else a normal state that clears it.
    state = 0x80 if objects else 0x00
    body = struct.pack('>HHBHBBBB', width, height, 0x10, number, state, 0, 0, objects)
    if objects:
        body += struct.pack('>HBBHH', 0, 0, 0, x, y)
    return body


def window(x, y, w, h):
    return struct.pack('>BBHHHH', 1, 0, x, y, w, h)


def palette():
    # Entry 1: white (Y, Cr, Cb, alpha); entry 0 stays transparent.
    return struct.pack('>BB', 0, 0) + struct.pack('>BBBBB', 1, 235, 128, 128, 255)


def picture(w, h):
    line = bytes([0x00, 0xC0 | (w >> 8), w & 0xFF, 0x01, 0x00, 0x00])  # w pixels of colour 1, end of line
    rle = line * h
    # One object in one segment (first and last in sequence); the length counts the size fields.
    return struct.pack('>HBB', 0, 0, 0xC0) + (len(rle) + 4).to_bytes(3, 'big') + struct.pack('>HH', w, h) + rle


def main():
    out, events = sys.argv[1], int(sys.argv[2])
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (1920, 1080)
    w, h = 64, 16
    data, number = b'', 0
    for i in range(events):
        start, end = int((0.4 + 0.5 * i) * 90000), int((0.7 + 0.5 * i) * 90000)
        x, y = (i * 97) % (width - w), height - 2 * h - (i * 13) % (height // 4)
        data += segment(start, PCS, composition(width, height, number, 1, x, y))
        data += segment(start, WDS, window(x, y, w, h))
        data += segment(start, PDS, palette())
        data += segment(start, ODS, picture(w, h))
        data += segment(start, END, b'')
        number += 1
        data += segment(end, PCS, composition(width, height, number, 0))
        data += segment(end, WDS, window(x, y, w, h))
        data += segment(end, END, b'')
        number += 1
    open(out, 'wb').write(data)


if __name__ == '__main__':
    main()
