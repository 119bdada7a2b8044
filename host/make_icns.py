"""Makes the macOS app icon (.icns) from one square 1024-pixel PNG: Pillow writes every size
the format holds, 16 to 512 pixels at one and two pixels a point."""
import sys

from PIL import Image


def main(source: str, target: str) -> None:
    picture = Image.open(source).convert("RGBA")
    if picture.size != (1024, 1024):
        sys.exit(f"make_icns: {source} is {picture.size}, not 1024x1024")
    picture.save(target, format="ICNS")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_icns.py SOURCE.png TARGET.icns")
    main(sys.argv[1], sys.argv[2])
