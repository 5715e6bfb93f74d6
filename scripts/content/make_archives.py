#!/usr/bin/python3
"""Builds the archive of HTML option pages that the program carries and unpacks at start-up:
  resources/Private/OptionsDialogs/kest_web_dialogs.zip  the HTML option pages of scripts/content/web_dialogs
(The help archive is built by the build itself from resources/help: scripts/content/make_help.py.)
Entries carry a fixed time stamp and are written in sorted order, so a rerun gives the same archive.

Run from anywhere: /usr/bin/python3 scripts/content/make_archives.py
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
STAMP = (2024, 1, 1, 0, 0, 0)


def write_zip(path, entries):
    """Writes the entries (name: text or bytes) in sorted order, whole or not at all."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            data = entries[name]
            z.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)
    os.replace(tmp, path)


def dialogs_archive():
    folder = os.path.join(HERE, "web_dialogs")
    entries = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    write_zip(os.path.join(REPO, "resources", "Private", "OptionsDialogs", "kest_web_dialogs.zip"), entries)
    return len(entries)


if __name__ == "__main__":
    print("dialog entries:", dialogs_archive())
