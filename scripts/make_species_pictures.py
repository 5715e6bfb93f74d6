#!/usr/bin/env python3
"""Draws the ten species pictures of the remote mutation-diagnosis service's genomes as labelled tiles that
fit one taxon row: the common name on a band coloured by clade, then the genome build. Writes 24-bit BMP files into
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

W, H = 114, 18


def tile(build, name, colour):
    img = Image.new("RGB", (W, H), (255, 255, 255))
    d = ImageDraw.Draw(img)
    big, small = ImageFont.truetype(FONT, 10), ImageFont.truetype(SMALL, 8)
    split = 66
    d.rectangle([0, 0, W - 1, H - 1], fill=(250, 250, 245), outline=(40, 40, 40))
    d.rectangle([0, 0, split, H - 1], fill=colour, outline=(40, 40, 40))
    tw = d.textlength(name, font=big)
    d.text(((split - tw) / 2, 2), name, font=big, fill=(255, 255, 255))
    bw = d.textlength(build, font=small)
    d.text((split + (W - split - bw) / 2, 4), build, font=small, fill=(30, 30, 30))
    return img


os.makedirs(OUT, exist_ok=True)
for build, name, colour in SPECIES:
    tile(build, name, colour).save(os.path.join(OUT, build + ".bmp"))
