#!/usr/bin/env python3
"""Reads a saved workbook with an independent reader and prints its cells as JSON.

usage: readback.py xlsx|xls|ods FILE      (openpyxl, xlrd, odfpy)
       readback.py many xlsx|xls|ods FILE... (a list, one entry per file: one reader start for them all)
       readback.py cfb FILE STREAM        (length and CRC-32 of a compound-document stream, via xlrd)
Each sheet: {"name", "cells": [{"r", "c", "v", "bold", "fill", "font", "fmt"}], "merges": [[r1, c1, r2, c2]]}
with 0-based, inclusive ranges; colours as "rrggbb" or null; fmt is the number format, null for general.
"""
import json
import sys
import zlib


def xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        cells = []
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                fill = None
                if c.fill is not None and c.fill.fill_type == "solid":
                    fill = c.fill.fgColor.rgb[-6:].lower()
                font = None
                if c.font is not None and c.font.color is not None and c.font.color.type == "rgb":
                    font = c.font.color.rgb[-6:].lower()
                fmt = c.number_format if c.number_format != "General" else None
                cells.append({"r": c.row - 1, "c": c.column - 1, "v": c.value, "bold": bool(c.font.b),
                              "fill": fill, "font": font, "fmt": fmt})
        merges = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in ws.merged_cells.ranges]
        out.append({"name": ws.title, "cells": cells, "merges": sorted(merges)})
    return out


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)

    def colour(i):
        rgb = book.colour_map.get(i)
        return None if rgb is None else "%02x%02x%02x" % rgb

    out = []
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype not in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_TEXT):
                    continue
                xf = book.xf_list[cell.xf_index]
                f = book.font_list[xf.font_index]
                fill = colour(xf.background.pattern_colour_index) if xf.background.fill_pattern == 1 else None
                font = colour(f.colour_index) if f.colour_index != 0x7FFF else None
                fmt = book.format_map[xf.format_key].format_str
                cells.append({"r": r, "c": c, "v": cell.value, "bold": f.weight >= 700, "fill": fill,
                              "font": font, "fmt": fmt if fmt != "General" else None})
        merges = [[rlo, clo, rhi - 1, chi - 1] for rlo, rhi, clo, chi in sh.merged_cells]
        out.append({"name": sh.name, "cells": cells, "merges": sorted(merges)})
    return out


def ods(path):
    from odf.opendocument import load
    from odf import style, table, text, number
    doc = load(path)
    decimals = {}
    for ns in doc.automaticstyles.getElementsByType(number.NumberStyle):
        n = ns.getElementsByType(number.Number)
        if n:
            d = int(n[0].getAttribute("decimalplaces") or 0)
            decimals[ns.getAttribute("name")] = "0." + "0" * d if d else "0"
    styles = {}
    for st in doc.automaticstyles.getElementsByType(style.Style):
        info = {"bold": False, "fill": None, "font": None, "fmt": decimals.get(st.getAttribute("datastylename"))}
        for p in st.getElementsByType(style.TableCellProperties):
            bg = p.getAttribute("backgroundcolor")
            if bg and bg != "transparent":
                info["fill"] = bg.lstrip("#").lower()
        for p in st.getElementsByType(style.TextProperties):
            info["bold"] = p.getAttribute("fontweight") == "bold"
            col = p.getAttribute("color")
            if col:
                info["font"] = col.lstrip("#").lower()
        styles[st.getAttribute("name")] = info
    plain = {"bold": False, "fill": None, "font": None, "fmt": None}
    out = []
    for t in doc.spreadsheet.getElementsByType(table.Table):
        cells, merges = [], []
        r = 0
        for row in t.childNodes:
            if row.qname[1] != "table-row":
                continue
            rows_rep = int(row.getAttribute("numberrowsrepeated") or 1)
            c = 0
            for cell in row.childNodes:
                if cell.qname[1] not in ("table-cell", "covered-table-cell"):
                    continue
                rep = int(cell.getAttribute("numbercolumnsrepeated") or 1)
                if cell.qname[1] == "table-cell":
                    span_c = int(cell.getAttribute("numbercolumnsspanned") or 1)
                    span_r = int(cell.getAttribute("numberrowsspanned") or 1)
                    if span_c > 1 or span_r > 1:
                        merges.append([r, c, r + span_r - 1, c + span_c - 1])
                vt = cell.getAttribute("valuetype")
                if vt:
                    if vt in ("float", "percentage"):
                        v = float(cell.getAttribute("value"))
                        if v == int(v):
                            v = int(v)
                    else:
                        v = "\n".join("".join(str(n) for n in p.childNodes)
                                      for p in cell.getElementsByType(text.P))
                    info = styles.get(cell.getAttribute("stylename"), plain)
                    for k in range(rep):
                        cells.append(dict({"r": r, "c": c + k, "v": v}, **info))
                c += rep
            r += rows_rep
        out.append({"name": t.getAttribute("name"), "cells": cells, "merges": sorted(merges)})
    return out


def cfb(path, stream):
    from xlrd import compdoc
    with open(path, "rb") as f:
        mem = f.read()
    doc = compdoc.CompDoc(mem)
    data, base, size = doc.locate_named_stream(stream)
    data = data[base:base + size]
    return {"length": len(data), "crc32": zlib.crc32(data) & 0xFFFFFFFF}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "cfb":
        result = cfb(path, sys.argv[3])
    elif kind == "many":
        read = {"xlsx": xlsx, "xls": xls, "ods": ods}[path]
        result = [read(p) for p in sys.argv[3:]]
    else:
        result = {"xlsx": xlsx, "xls": xls, "ods": ods}[kind](path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
