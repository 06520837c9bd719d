"""Reads the 8-bit, non-interlaced PNG files a browser's screenshot gives, with the standard library."""

import struct
import zlib


def read_png(data):
    """(width, height, channels, rows): rows is a list of bytes, one per line, channels bytes a pixel."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, width, height, channels, compressed = 8, 0, 0, 0, b""
    while at < len(data):
        (length,), kind = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (0, 2, 4, 6):
                raise ValueError("unsupported PNG: depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
            channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture_stats(data, step=4):
    """How much a picture shows: (distinct colours, standard deviation of brightness), sampled on a
    grid of every `step` pixels."""
    width, height, channels, rows = read_png(data)
    colours, total, squares, n = set(), 0.0, 0.0, 0
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            pixel = row[x * channels:x * channels + min(3, channels)]
            colours.add(bytes(pixel) if channels >= 3 else bytes(pixel) * 3)
            level = sum(pixel[:3]) / len(pixel[:3])
            total += level
            squares += level * level
            n += 1
    mean = total / n
    return len(colours), max(0.0, squares / n - mean * mean) ** 0.5


def difference(a, b, step=4):
    """The share of sampled pixels that differ between two pictures of the same size."""
    wa, ha, ca, ra = read_png(a)
    wb, hb, cb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        return 1.0
    changed = n = 0
    for y in range(0, ha, step):
        for x in range(0, wa, step):
            pa = ra[y][x * ca:x * ca + 3]
            pb = rb[y][x * cb:x * cb + 3]
            changed += any(abs(p - q) > 8 for p, q in zip(pa, pb))
            n += 1
    return changed / n
