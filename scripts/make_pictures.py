#!/usr/bin/env python3
"""Writes the program's pictures as small SVG files from a few shared shapes and one palette.

  python3 scripts/make_pictures.py

Into resources/pictures/svg: analysis-command pictures as cmd_<picture>.svg, button pictures as
btn_<glyph>.svg, cursors as cur_<name>.svg and file kinds as file_<kind>.svg. The rasters the program hands
out as files (PNG, ICO, CUR) are drawn from these by `kest_render_pictures` (scripts/render_pictures.sh)."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "pictures", "svg")

INK, PAPER = "#26323f", "#ffffff"
FAMILY = {  # tile colours by kind of command
    "tree": "#3a8d55", "usertree": "#2f7f8f", "dist": "#3b6fc4", "div": "#7457b8", "model": "#c4762a",
    "sel": "#b8443a", "rate": "#8a6d1f", "clock": "#5a6b7d", "align": "#2a8f8a", "tumour": "#a0407a",
}

# Glyphs on a 24 x 24 grid, drawn in one colour (c).
G = {
    "tree": "<path d='M3 12h4M7 6v12M7 6h6M7 18h6M13 3v6M13 3h8M13 9h8M13 18h8' stroke='{c}' stroke-width='2' fill='none'/>",
    "matrix": "<path d='M4 4h16v16H4zM4 9.3h16M4 14.6h16M9.3 4v16M14.6 4v16' stroke='{c}' stroke-width='1.6' fill='none'/>",
    "ruler": "<path d='M3 16l13-13 5 5-13 13z' stroke='{c}' stroke-width='1.6' fill='none'/><path d='M7 12l2 2M10 9l2 2M13 6l2 2' stroke='{c}' stroke-width='1.6'/>",
    "people": "<circle cx='8' cy='8' r='3' fill='{c}'/><circle cx='16' cy='8' r='3' fill='{c}'/><path d='M3 20c0-5 10-5 10 0M11 20c0-5 10-5 10 0' stroke='{c}' stroke-width='2' fill='none'/>",
    "codon": "<rect x='2' y='8' width='6' height='8' fill='{c}'/><rect x='9' y='8' width='6' height='8' fill='{c}' opacity='.7'/><rect x='16' y='8' width='6' height='8' fill='{c}' opacity='.45'/>",
    "bars": "<path d='M4 20V12M9 20V6M14 20V10M19 20V4' stroke='{c}' stroke-width='3'/>",
    "clock": "<circle cx='12' cy='12' r='8.5' stroke='{c}' stroke-width='2' fill='none'/><path d='M12 7v5l4 2' stroke='{c}' stroke-width='2' fill='none'/>",
    "rows": "<path d='M3 6h7M12 6h9M3 12h11M16 12h5M3 18h4M9 18h12' stroke='{c}' stroke-width='3'/>",
    "cell": "<circle cx='12' cy='12' r='8.5' stroke='{c}' stroke-width='2' fill='none'/><circle cx='12' cy='12' r='3.5' fill='{c}'/>",
    "balance": "<path d='M12 4v16M5 7h14M5 7l-3 7h6zM19 7l-3 7h6zM8 20h8' stroke='{c}' stroke-width='1.6' fill='none'/>",
    # Buttons.
    "zoomin": "<circle cx='10' cy='10' r='6' stroke='{c}' stroke-width='2' fill='none'/><path d='M14.5 14.5L21 21M7 10h6M10 7v6' stroke='{c}' stroke-width='2'/>",
    "zoomout": "<circle cx='10' cy='10' r='6' stroke='{c}' stroke-width='2' fill='none'/><path d='M14.5 14.5L21 21M7 10h6' stroke='{c}' stroke-width='2'/>",
    "print": "<path d='M6 9V3h12v6M6 17H3v-8h18v8h-3M6 14h12v7H6z' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "save": "<path d='M3 3h15l3 3v15H3zM7 3v6h9V3M7 21v-7h10v7' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "export": "<path d='M4 14v6h16v-6M12 3v12M7 8l5-5 5 5' stroke='{c}' stroke-width='2' fill='none'/>",
    "copy": "<path d='M8 8h12v12H8zM4 16V4h12' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "open": "<path d='M2 6h7l2 2h11v12H2z' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "close": "<path d='M5 5l14 14M19 5L5 19' stroke='{c}' stroke-width='2.4'/>",
    "help": "<circle cx='12' cy='12' r='9' stroke='{c}' stroke-width='2' fill='none'/><path d='M9 9.5a3 3 0 1 1 4 2.8c-1 .4-1 1.2-1 2.2' stroke='{c}' stroke-width='2' fill='none'/><circle cx='12' cy='17.5' r='1.2' fill='{c}'/>",
    "font": "<path d='M4 20L11 4h2l7 16M7.5 13h9' stroke='{c}' stroke-width='2' fill='none'/>",
    "colour": "<circle cx='8' cy='9' r='5' fill='#c9483b'/><circle cx='16' cy='9' r='5' fill='#3b7dd8' opacity='.85'/><circle cx='12' cy='16' r='5' fill='#3a9d5d' opacity='.85'/>",
    "caption": "<path d='M4 5h16M4 10h16M4 15h10M4 20h13' stroke='{c}' stroke-width='2'/>",
    "undo": "<path d='M9 5L4 10l5 5M4 10h10a6 6 0 0 1 0 12h-3' stroke='{c}' stroke-width='2' fill='none'/>",
    "redo": "<path d='M15 5l5 5-5 5M20 10H10a6 6 0 0 0 0 12h3' stroke='{c}' stroke-width='2' fill='none'/>",
    "cut": "<circle cx='6' cy='18' r='3' stroke='{c}' stroke-width='2' fill='none'/><circle cx='18' cy='18' r='3' stroke='{c}' stroke-width='2' fill='none'/><path d='M8 16L18 3M16 16L6 3' stroke='{c}' stroke-width='2'/>",
    "paste": "<path d='M6 4H4v17h16V4h-2M8 2h8v4H8z' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "delete": "<path d='M4 6h16M9 6V3h6v3M6 6l1 15h10l1-15' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "add": "<path d='M12 4v16M4 12h16' stroke='{c}' stroke-width='2.6'/>",
    "find": "<circle cx='10' cy='10' r='6' stroke='{c}' stroke-width='2' fill='none'/><path d='M14.5 14.5L21 21' stroke='{c}' stroke-width='2.6'/>",
    "next": "<path d='M8 4l8 8-8 8' stroke='{c}' stroke-width='2.6' fill='none'/>",
    "previous": "<path d='M16 4l-8 8 8 8' stroke='{c}' stroke-width='2.6' fill='none'/>",
    "up": "<path d='M4 16l8-8 8 8' stroke='{c}' stroke-width='2.6' fill='none'/>",
    "down": "<path d='M4 8l8 8 8-8' stroke='{c}' stroke-width='2.6' fill='none'/>",
    "first": "<path d='M5 4v16M18 4l-8 8 8 8' stroke='{c}' stroke-width='2.4' fill='none'/>",
    "last": "<path d='M19 4v16M6 4l8 8-8 8' stroke='{c}' stroke-width='2.4' fill='none'/>",
    "root": "<path d='M12 3v10M12 13l-6 7M12 13l6 7' stroke='{c}' stroke-width='2' fill='none'/><circle cx='12' cy='13' r='2.5' fill='{c}'/>",
    "flip": "<path d='M4 9h14l-4-4M20 15H6l4 4' stroke='{c}' stroke-width='2' fill='none'/>",
    "flipall": "<path d='M4 7h14l-4-4M20 17H6l4 4M4 12h16' stroke='{c}' stroke-width='2' fill='none'/>",
    "compress": "<path d='M4 12h6M10 12l10-7v14z' stroke='{c}' stroke-width='2' fill='none'/>",
    "pointer": "<path d='M5 3l13 9-6 1 4 7-2 1-4-7-5 4z' fill='{c}'/>",
    "hand": "<path d='M7 21l-3-7 2-1 2 3V5a1.5 1.5 0 0 1 3 0v6V3.5a1.5 1.5 0 0 1 3 0V11V5a1.5 1.5 0 0 1 3 0v7V8a1.5 1.5 0 0 1 3 0v8l-2 5z' stroke='{c}' stroke-width='1.4' fill='none'/>",
    "branch": "<path d='M3 18h8V6h10M11 18h10' stroke='{c}' stroke-width='2.2' fill='none'/>",
    "support": "<path d='M3 18h8V6h10M11 18h10' stroke='{c}' stroke-width='2' fill='none'/><circle cx='11' cy='12' r='3.4' fill='{c}'/>",
    "scale": "<path d='M3 14h18M3 10v8M21 10v8M12 12v4' stroke='{c}' stroke-width='2'/>",
    "radial": "<circle cx='12' cy='12' r='2.5' fill='{c}'/><path d='M12 12L4 5M12 12l8-7M12 12l8 7M12 12l-8 7M12 12V2' stroke='{c}' stroke-width='2'/>",
    "circle": "<circle cx='12' cy='12' r='8' stroke='{c}' stroke-width='2' fill='none'/><path d='M12 12V4M12 12l6 5M12 12l-6 5' stroke='{c}' stroke-width='2'/>",
    "info": "<circle cx='12' cy='12' r='9' stroke='{c}' stroke-width='2' fill='none'/><path d='M12 11v6' stroke='{c}' stroke-width='2.4'/><circle cx='12' cy='7.5' r='1.4' fill='{c}'/>",
    "options": "<path d='M4 6h16M4 12h16M4 18h16' stroke='{c}' stroke-width='1.6'/><circle cx='9' cy='6' r='2.4' fill='{c}'/><circle cx='15' cy='12' r='2.4' fill='{c}'/><circle cx='7' cy='18' r='2.4' fill='{c}'/>",
    "refresh": "<path d='M19 8A8 8 0 1 0 20 13M19 3v5h-5' stroke='{c}' stroke-width='2' fill='none'/>",
    "select": "<path d='M4 4h16v16H4z' stroke='{c}' stroke-width='1.6' stroke-dasharray='3 2' fill='none'/><path d='M8 12l3 3 5-6' stroke='{c}' stroke-width='2' fill='none'/>",
    "run": "<path d='M7 4l13 8-13 8z' fill='{c}'/>",
    "stop": "<rect x='5' y='5' width='14' height='14' fill='{c}'/>",
    "edit": "<path d='M4 20l1-5L16 4l4 4L9 19zM14 6l4 4' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "image": "<path d='M3 5h18v14H3z' stroke='{c}' stroke-width='1.8' fill='none'/><path d='M5 17l5-6 4 4 2-2 3 4z' fill='{c}'/><circle cx='16' cy='9' r='1.8' fill='{c}'/>",
    "marker": "<path d='M12 3l2.6 5.6 6 .7-4.5 4.1 1.2 6L12 16.4l-5.3 3 1.2-6-4.5-4.1 6-.7z' fill='{c}'/>",
    "names": "<path d='M3 6h3M3 12h3M3 18h3M9 6h12M9 12h9M9 18h11' stroke='{c}' stroke-width='2.2'/>",
    "web": "<circle cx='12' cy='12' r='9' stroke='{c}' stroke-width='1.8' fill='none'/><path d='M3 12h18M12 3c-4 5-4 13 0 18M12 3c4 5 4 13 0 18' stroke='{c}' stroke-width='1.6' fill='none'/>",
    "grid": "<path d='M3 3h18v18H3zM3 9h18M3 15h18M9 3v18M15 3v18' stroke='{c}' stroke-width='1.5' fill='none'/>",
    "translate": "<path d='M3 8h8M7 5v3M4 16c3-1 5-4 5-8M13 20l4-10 4 10M14.5 17h5' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "window": "<path d='M3 4h18v16H3zM3 8h18' stroke='{c}' stroke-width='1.8' fill='none'/>",
    "dot": "<circle cx='12' cy='12' r='5' fill='{c}'/><circle cx='12' cy='12' r='9' stroke='{c}' stroke-width='1.6' fill='none'/>",
}

# Analysis-command pictures: resource name -> (family, glyph, tag).
COMMANDS = {
    "analyze_user_tree_by_least_squares": ("usertree", "tree", "LS"),
    "analyze_user_tree_by_maximum_likelihood": ("usertree", "tree", "ML"),
    "analyze_user_tree_by_parsimony": ("usertree", "tree", "MP"),
    "zezi": ("tumour", "cell", "Z"),
    "ostrivane": ("tumour", "cell", "O"),
    "clustalw_align": ("align", "rows", "C"),
    "codon-based_fishers_exact_test_of_selection": ("sel", "codon", "F"),
    "codon-based_z-test_of_selection": ("sel", "codon", "Z"),
    "compute_between_group_mean_distance": ("dist", "ruler", "B"),
    "compute_coefficient_of_differentiation": ("div", "people", "C"),
    "compute_composition_distances": ("model", "balance", ""),
    "compute_mcl_substitution_matrix": ("model", "matrix", "M"),
    "compute_mcl_transition-transversion_bias": ("model", "balance", "M"),
    "compute_mean_diversity_in_entire_population": ("div", "people", "E"),
    "compute_mean_diversity_within_subpopulations": ("div", "people", "W"),
    "compute_mean_interpopulation_diversity": ("div", "people", "I"),
    "compute_net_between_group_mean_distances": ("dist", "ruler", "N"),
    "compute_overall_mean_distance": ("dist", "ruler", "O"),
    "compute_pairwise_distances": ("dist", "matrix", ""),
    "compute_pattern_disparity_index": ("model", "bars", "D"),
    "compute_within_group_mean_distance": ("dist", "ruler", "W"),
    "construct-test_maximum_likelihood_tree": ("tree", "tree", "ML"),
    "construct-test_maximum_parsimony_tree(s)": ("tree", "tree", "MP"),
    "construct-test_minimum-evolution_tree": ("tree", "tree", "ME"),
    "construct-test_neighbor-joining_tree": ("tree", "tree", "NJ"),
    "construct-test_upgma_tree": ("tree", "tree", "UP"),
    "deduroda_(branch_lengths)": ("clock", "clock", "BL"),
    "deduroda_(ml)": ("clock", "clock", "ML"),
    "disparity_index_test_of_pattern_heterogeneity": ("model", "bars", "T"),
    "estimate_gamma_parameter_for_site_rates_(ml)": ("rate", "bars", "G"),
    "estimate_position-by-position_rates_(ml)": ("rate", "bars", "P"),
    "estimate_substitution_matrix_(ml)": ("model", "matrix", "ML"),
    "estimate_transition-transversion_bias_(ml)": ("model", "balance", "ML"),
    "fasta_alignment": ("align", "rows", "F"),
    "find_best_dna-protein_models_(ml)": ("model", "find", "ML"),
}

CURSORS = {"compress": "compress", "flip": "flip", "flipall": "flipall", "root": "root", "zoom": "zoomin"}
FILE_KINDS = {"kst": ("KST", "#3b6fc4"), "kts": ("KTS", "#3a8d55"), "kas": ("KAS", "#2a8f8a"),
              "kdsx": ("KDS", "#7457b8"), "ktsx": ("KTS", "#3a8d55")}


def svg(body):
    return ("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='24' height='24'>" + body +
            "</svg>\n")


def tag(text, fill):
    if not text:
        return ""
    w = 4 + 4.6 * len(text)
    return (f"<rect x='{24 - w:.1f}' y='15' width='{w:.1f}' height='9' rx='2' fill='{PAPER}' stroke='{fill}'/>"
            f"<text x='{24 - w / 2:.1f}' y='22.3' font-family='sans-serif' font-size='7.5' font-weight='bold' "
            f"text-anchor='middle' fill='{fill}'>{text}</text>")


def command(family, glyph, label):
    fill = FAMILY[family]
    inner = G[glyph].format(c=PAPER)
    return svg(f"<rect x='0.5' y='0.5' width='23' height='23' rx='4' fill='{fill}'/>"
               f"<g transform='translate(2.4 1.6) scale(.8)'>{inner}</g>" + tag(label, fill))


def cursor(glyph):
    # White halo under the ink so the cursor shows on any tree colour.
    body = G[glyph]
    halo = re.sub(r"stroke-width='[0-9.]+'", "stroke-width='4.5'", body.format(c=PAPER))
    return svg(f"<g stroke='{PAPER}' stroke-width='4.5'>{halo}</g>" + body.format(c=INK))


def file_kind(label, fill):
    return svg(f"<path d='M4 1.5h11l5 5v16H4z' fill='{PAPER}' stroke='{INK}'/><path d='M15 1.5v5h5' fill='none' "
               f"stroke='{INK}'/><g transform='translate(6 5) scale(.5)'>{G['tree'].format(c=fill)}</g>"
               f"<rect x='2' y='14' width='20' height='8' rx='1.5' fill='{fill}'/><text x='12' y='20.6' "
               f"font-family='sans-serif' font-size='7' font-weight='bold' text-anchor='middle' "
               f"fill='{PAPER}'>{label}</text>")


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {}
    for name, (family, glyph, label) in COMMANDS.items():
        files[f"cmd_{name}.svg"] = command(family, glyph, label)
    for glyph in G:
        files[f"btn_{glyph}.svg"] = svg(G[glyph].format(c=INK))
    for name, glyph in CURSORS.items():
        files[f"cur_{name}.svg"] = cursor(glyph)
    for kind, (label, fill) in FILE_KINDS.items():
        files[f"file_{kind}.svg"] = file_kind(label, fill)
    for f in os.listdir(OUT):
        if f.endswith(".svg") and f not in files:
            os.remove(os.path.join(OUT, f))
    for f, text in files.items():
        with open(os.path.join(OUT, f), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
