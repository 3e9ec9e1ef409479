#!/usr/bin/python3
"""Reads the BMP and PNG files of bmp_samples with Pillow and compares every
pixel with the picture they must show. Usage: bmp_readback.py FOLDER"""
import os
import sys

from PIL import Image

EXPECTED = {"standard-4bit": (4, 24694), "gigascreen-8bit": (8, 50230)}


def check(folder, name, depth, size):
    path = os.path.join(folder, name + ".bmp")
    problems = []
    if os.path.getsize(path) != size:
        problems.append(f"{name}: {os.path.getsize(path)} bytes, want {size}")
    with Image.open(path) as image:
        if image.format != "BMP" or image.size != (256, 192) or image.mode != "P":
            problems.append(f"{name}: {image.format} {image.size} {image.mode}")
        if image.info.get("compression", 0) != 0:
            problems.append(f"{name}: compressed")
        bits = int.from_bytes(open(path, "rb").read()[28:30], "little")
        if bits != depth:
            problems.append(f"{name}: {bits} bits per pixel, want {depth}")
        got = image.convert("RGB").tobytes()
    want = open(os.path.join(folder, name + ".rgb"), "rb").read()
    problems += differences(name, got, want)
    with Image.open(os.path.join(folder, name + ".png")) as image:
        image.load()  # reads every chunk, with its checksum
        if image.format != "PNG" or image.size != (256, 192) or image.mode != "P":
            problems.append(f"{name}.png: {image.format} {image.size} {image.mode}")
        problems += differences(name + ".png", image.convert("RGB").tobytes(), want)
    return problems


def differences(name, got, want):
    if got == want:
        return []
    first = next((i for i in range(min(len(want), len(got))) if got[i] != want[i]), min(len(want), len(got))) // 3
    return [f"{name}: pixel ({first % 256}, {first // 256}) differs"]


def main():
    folder = sys.argv[1]
    problems = [p for name, (depth, size) in EXPECTED.items() for p in check(folder, name, depth, size)]
    for p in problems:
        print(p)
    print(f"{len(EXPECTED) - len({p.split(':')[0] for p in problems})} passed, "
          f"{len({p.split(':')[0] for p in problems})} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
