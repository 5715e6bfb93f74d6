#!/usr/bin/env python3
"""Draws the ten species pictures of the remote mutation-diagnosis service's genomes as labelled tiles: the
common name over a band coloured by clade, with the genome build below. Writes 24-bit BMP files into
resources/Private/Vorel/bitmaps. Run once: /usr/bin/python3 scripts/make_species_pictures.py (python3-pil,
fonts-dejavu-core)."""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "Private", "Vorel", "bitmaps")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SMALL = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

PRIMATE, RODENT, OTHER = (0xC8, 0x5A, 0x32), (0x3C, 0x78, 0xB4), (0x50, 0x8C, 0x46)
SPECIES = [("cavPor3", "Guinea pig", RODENT), ("equCab2", "Horse", OTHER), ("gorGor1", "Gorilla", PRIMATE),
           ("hg19", "Human", PRIMATE), ("mm9", "Mouse", RODENT), ("oryCun2", "Rabbit", OTHER),
           ("panTro2", "Chimp", PRIMATE), ("ponAbe2", "Orangutan", PRIMATE), ("rheMac2", "Rhesus", PRIMATE),
           ("rn4", "Rat", RODENT)]

W, H = 76, 30


def tile(build, name, colour):
    img = Image.new("RGB", (W, H), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, W - 1, H - 1], fill=colour, outline=(40, 40, 40))
    d.rectangle([2, 19, W - 3, H - 3], fill=(250, 250, 245))
    big, small = ImageFont.truetype(FONT, 11), ImageFont.truetype(SMALL, 8)
    tw = d.textlength(name, font=big)
    d.text(((W - tw) / 2, 3), name, font=big, fill=(255, 255, 255))
    bw = d.textlength(build, font=small)
    d.text(((W - bw) / 2, 19), build, font=small, fill=(30, 30, 30))
    return img


os.makedirs(OUT, exist_ok=True)
for build, name, colour in SPECIES:
    tile(build, name, colour).save(os.path.join(OUT, build + ".bmp"))
