#!/usr/bin/python3
"""draw_icons.py: draws the list's folder and file pictures at the sizes the
display scales ask for, pixel by pixel, and writes them as XPM sources and
Windows .ico files next to this script.

The 16-pixel pictures (folder.xpm, file.xpm) are the originals and are read,
not drawn: the .ico files start with their 8-bit images. The larger sizes
keep the same outlines one pixel wide, the same colours and the same parts
(the folder's tab, highlight and shading; the page's folded corner and its
lines of text), laid out for their own grid rather than scaled up.

Run it after changing a picture; its output is committed, so that building
needs neither this script nor any image tool."""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LARGE_SIZES = (20, 24, 32, 40, 48)

FOLDER_COLOURS = {" ": None, ".": "#7A5A00", "+": "#E8B830", "@": "#F8D868",
                  "#": "#C89418", "$": "#FFF0B0"}
FILE_COLOURS = {" ": None, ".": "#404040", "+": "#FFFFFF", "@": "#8090B0",
                "#": "#D0D0D0"}


def blank(size):
    return [[" "] * size for _ in range(size)]


def draw_folder(size):
    grid = blank(size)
    unit = size / 16
    left, right = 1, size - 2
    bottom = size - 2
    tab_top = round(2 * unit)
    tab_right = round(7 * unit)
    top = round(4 * unit)
    # The tab: its top edge, its sides, its light inside.
    for x in range(left + 1, tab_right):
        grid[tab_top][x] = "."
    for y in range(tab_top + 1, top):
        grid[y][left] = "."
        grid[y][tab_right] = "."
        for x in range(left + 1, tab_right):
            grid[y][x] = "$" if x == left + 1 else "@"
    # The body's top edge runs on from the tab; its corner is cut.
    grid[top][left] = "."
    for x in range(left + 1, tab_right + 1):
        grid[top][x] = "@"
    for x in range(tab_right + 1, right):
        grid[top][x] = "."
    # Sides, the highlight under the top edge, then light, mid and dark
    # bands downwards; the bottom edge's corners are cut.
    shaded = range(top + 2, bottom)
    for y in range(top + 1, bottom):
        grid[y][left] = "."
        grid[y][right] = "."
        for x in range(left + 1, right):
            grid[y][x] = "$"
    for y in shaded:
        depth = (y - shaded.start) / (len(shaded) - 1)
        if depth < 0.3:
            fill, left_edge, right_edge = "@", "@", "@"
        elif depth < 0.75:
            fill, left_edge, right_edge = "+", "@", "+"
        elif depth < 0.9:
            fill, left_edge, right_edge = "#", "+", "+"
        else:
            fill, left_edge, right_edge = "#", "#", "#"
        for x in range(left + 1, right):
            grid[y][x] = fill
        grid[y][left + 1] = "$" if y == shaded.start else left_edge
        grid[y][right - 1] = right_edge
    for x in range(left + 1, right):
        grid[bottom][x] = "."
    return grid


def draw_file(size):
    grid = blank(size)
    unit = size / 16
    left, right = round(3 * unit), size - 2
    top, bottom = 0, size - 1
    fold = round(4 * unit)
    corner = right - fold
    for x in range(left, corner + 1):
        grid[top][x] = "."
    for y in range(top + 1, bottom):
        grid[y][left] = "."
        for x in range(left + 1, right):
            grid[y][x] = "+"
        grid[y][right] = "."
    for x in range(left, right + 1):
        grid[bottom][x] = "."
    # The folded corner: its crease, its underside and the cut edge.
    for y in range(top, fold + 1):
        for x in range(corner + 1, right + 1):
            grid[y][x] = " "
        grid[y][corner] = "."
    for x in range(corner, right + 1):
        grid[fold][x] = "."
    for i in range(1, fold):
        grid[i][corner + i + 1] = "."
        grid[i][corner + i] = "#"
        for x in range(corner + 1, corner + i):
            grid[i][x] = "+"
    # Lines of text, the last ones shorter, as a page's paragraph ends.
    spacing = 2 if size < 24 else 3
    thickness = 1 if size < 40 else 2
    text_left, text_right = left + 2, right - 2
    rows = list(range(fold + 1, bottom - 1, spacing))
    shorten = [0] * len(rows)
    if len(rows) >= 2:
        shorten[-2] = round(1 * unit)
        shorten[-1] = round(3 * unit)
    for row, cut in zip(rows, shorten):
        for y in range(row, min(row + thickness, bottom - 1)):
            for x in range(text_left, text_right + 1 - cut):
                grid[y][x] = "@"
    return grid


def xpm_text(name, grid, colours):
    size = len(grid)
    used = [c for c in colours if any(c in row for row in grid) or c == " "]
    lines = [f'"{size} {size} {len(used)} 1",']
    for c in used:
        lines.append(f'"{c} c {colours[c] or "None"}",')
    rows = ['"' + "".join(row) + '"' for row in grid]
    body = ",\n".join(rows)
    return ("/* XPM */\n"
            f"static const char* const {name}_xpm[] = {{\n"
            + "\n".join(lines) + "\n" + body + "};\n")


def read_xpm_grid(path):
    rows = re.findall(r'"([^"]*)"', open(path).read())
    width, height, count, _ = (int(v) for v in rows[0].split())
    return [list(r) for r in rows[1 + count:1 + count + height]]


def bgra_image(grid, colours):
    """An icon directory entry's image: a 32-bit BMP header, the pixels from
    the bottom row up, then the AND mask (unused with alpha, but required)."""
    size = len(grid)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0,
                         0, 0)
    pixels = bytearray()
    for row in reversed(grid):
        for c in row:
            rgb = colours[c]
            if rgb is None:
                pixels += b"\0\0\0\0"
            else:
                r, g, b = (int(rgb[i:i + 2], 16) for i in (1, 3, 5))
                pixels += bytes((b, g, r, 255))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(grid):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if colours[c] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def first_image(ico_path):
    """The 16-pixel original's entry of an existing single-image .ico."""
    data = open(ico_path, "rb").read()
    _, _, count = struct.unpack("<HHH", data[:6])
    assert count >= 1
    w, h, colours, reserved, planes, bits, size, offset = struct.unpack(
        "<BBBBHHII", data[6:22])
    assert (w, h) == (16, 16)
    return (w, h, colours, planes, bits), data[offset:offset + size]


def write_ico(path, entries):
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for (w, h, colours, planes, bits), image in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, planes,
                           bits, len(image), offset)
        offset += len(image)
    for _, image in entries:
        out += image
    open(path, "wb").write(bytes(out))


def main():
    for name, draw, colours in (("folder", draw_folder, FOLDER_COLOURS),
                                ("file", draw_file, FILE_COLOURS)):
        ico = os.path.join(HERE, f"{name}.ico")
        entries = [first_image(ico)]
        for size in LARGE_SIZES:
            grid = draw(size)
            with open(os.path.join(HERE, f"{name}{size}.xpm"), "w") as out:
                out.write(xpm_text(f"{name}{size}", grid, colours))
            entries.append(((size, size, 0, 1, 32), bgra_image(grid, colours)))
        write_ico(ico, entries)


if __name__ == "__main__":
    main()
