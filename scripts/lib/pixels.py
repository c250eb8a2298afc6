"""Checks of a screenshot for the window checks, all in one process (one
ImageMagick call per pixel costs a third of a second on a busy machine):

  pixels.py [--quiet] SHOT.ppm X0 Y0 < CHECKS

SHOT is a binary PPM of 8-bit channels (import -window root -depth 8
ppm:SHOT); X0 Y0 is the top-left corner of the window's client area in it,
and the checks give client coordinates. Each line of CHECKS is KIND
ARGUMENTS WHAT, WHAT being the rest of the line:

  pixel X Y RRGGBB        the pixel has the colour
  holds WxH+X+Y RRGGBB    the area holds the colour
  other WxH+X+Y RRGGBB    the area holds a colour other than that one
  plain WxH+X+Y           the area is one colour
  dark WxH+X+Y            the area holds a dark pixel (each channel below 0x60)

Prints "  ok   WHAT" or "  FAIL WHAT" with what was found, one line per
check (--quiet: only the failures); the exit status is 1 when any failed.
"""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    # Header: P6, width, height, maximum, each after white space or comments.
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not a binary PPM of 8-bit channels")
    return int(fields[1]), int(fields[2]), data[pos + 1 :]


def main():
    args = sys.argv[1:]
    quiet = args[:1] == ["--quiet"]
    if quiet:
        args = args[1:]
    width, height, pixels = read_ppm(args[0])
    x0, y0 = int(args[1]), int(args[2])

    def colour(x, y):
        x, y = x0 + x, y0 + y
        if not (0 <= x < width and 0 <= y < height):
            return None
        i = (y * width + x) * 3
        return "%02X%02X%02X" % tuple(pixels[i : i + 3])

    def area(geometry):
        size, x, y = geometry.split("+")
        w, h = (int(n) for n in size.split("x"))
        return {colour(int(x) + dx, int(y) + dy) for dy in range(h) for dx in range(w)}

    def dark(c):
        return c is not None and all(int(c[i : i + 2], 16) < 0x60 for i in (0, 2, 4))

    failed = False
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        kind = words[0]
        if kind == "pixel":
            got = colour(int(words[1]), int(words[2]))
            passed, what = got == words[3], f"{' '.join(words[4:])} at ({words[1]},{words[2]}): {got}"
            if not passed:
                what += f", expected {words[3]}"
        elif kind in ("holds", "other"):
            found = area(words[1])
            if kind == "holds":
                passed, what = words[2] in found, f"{' '.join(words[3:])} holds #{words[2]}"
            else:
                passed = bool(found - {words[2]})
                what = f"{' '.join(words[3:])}: more than #{words[2]} in {words[1]}"
        elif kind == "plain":
            found = area(words[1])
            passed, what = len(found) == 1, f"{' '.join(words[2:])}: one colour in {words[1]}"
        elif kind == "dark":
            passed, what = any(dark(c) for c in area(words[1])), f"{' '.join(words[2:])}: dark pixels in {words[1]}"
        else:
            sys.exit(f"unknown check: {line.strip()}")
        if not passed:
            failed = True
        if not passed or not quiet:
            print(("  ok   " if passed else "  FAIL ") + what)
    sys.exit(1 if failed else 0)


main()
