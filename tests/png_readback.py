#!/usr/bin/python3
"""Reads the PNG the save dialog wrote with Pillow and compares every pixel
with the BMP of the same view. Usage: png_readback.py FOLDER"""
import os
import sys

from PIL import Image


def main(folder):
    with Image.open(os.path.join(folder, "view.png")) as png, Image.open(os.path.join(folder, "view.bmp")) as bmp:
        if png.format != "PNG" or png.size != bmp.size:
            print(f"png_readback: {png.format} {png.size}, want PNG {bmp.size}")
            return 1
        if png.convert("RGB").tobytes() != bmp.convert("RGB").tobytes():
            print("png_readback: the PNG's pixels differ from the BMP's")
            return 1
    print(f"png_readback: {png.size[0]} x {png.size[1]} pixels equal")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
