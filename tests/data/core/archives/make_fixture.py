#!/usr/bin/python3
# Small zip archives for the archive tests, written with fixed timestamps so that a rerun gives the same
# bytes.  Run: /usr/bin/python3 make_fixture.py   (in this folder)
import zipfile

STAMP = (2024, 1, 1, 0, 0, 0)


def write(name, entries):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data, mode in entries:
            info = zipfile.ZipInfo(entry, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # unix, so that the mode bits below are read
            info.external_attr = mode << 16
            z.writestr(info, data)


FILE = 0o100644
DIR = 0o040755
LINK = 0o120777

pages = [
    ("index.htm", "<html><body>index</body></html>\n", FILE),
    ("First_Time_User.htm", "<html><body>first</body></html>\n", FILE),
    ("topics/", "", DIR),
    ("topics/Open_Data.htm", "<html><body>open</body></html>\n", FILE),
]
write("help_small.zip", pages)
write("help_without_index.zip", pages[1:])
write("hostile_dotdot.zip", pages + [("../escaped.htm", "outside\n", FILE)])
write("hostile_nested_dotdot.zip", pages + [("topics/../../escaped.htm", "outside\n", FILE)])
write("hostile_absolute.zip", pages + [("/tmp/kest_abs_escaped.htm", "outside\n", FILE)])
write("hostile_drive.zip", pages + [("C:/escaped.htm", "outside\n", FILE)])
write("hostile_backslash.zip", pages + [("..\\escaped.htm", "outside\n", FILE)])
write("hostile_symlink.zip", pages + [("topics/link", "/etc", LINK)])

dialogs = [
    ("seqdata_export.html", "<html><body>export</body></html>\n", FILE),
    ("tree_options_tree.html", "<html><body>tree</body></html>\n", FILE),
]
write("dialogs_small.zip", dialogs)
write("dialogs_without_sentinel.zip", dialogs[1:])

# Entries that together unpack to 1.1 MB, past the 1 MB limit the tests set (zeros: a small archive).
write("large_entries.zip", [("a.dat", b"\0" * 400000, FILE), ("b.dat", b"\0" * 700000, FILE)])


def declare_size(name, entry, size):
    """Rewrites the unpacked size the archive declares for entry (its local and central headers)."""
    with open(name, "rb") as f:
        data = bytearray(f.read())
    with zipfile.ZipFile(name) as z:
        info = z.getinfo(entry)
    data[info.header_offset + 22:info.header_offset + 26] = size.to_bytes(4, "little")
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        if int.from_bytes(data[central + 42:central + 46], "little") == info.header_offset:
            data[central + 24:central + 28] = size.to_bytes(4, "little")
        central = data.find(b"PK\x01\x02", central + 4)
    with open(name, "wb") as f:
        f.write(data)


# The same, with the second entry declaring 1,000 bytes: only the unpacking itself finds it too large.
write("lying_sizes.zip", [("a.dat", b"\0" * 400000, FILE), ("b.dat", b"\0" * 700000, FILE)])
declare_size("lying_sizes.zip", "b.dat", 1000)
