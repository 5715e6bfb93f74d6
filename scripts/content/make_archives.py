#!/usr/bin/python3
"""Builds the two archives the program carries and unpacks at start-up:
  resources/Private/Help/kest_web_help.zip            the help pages (one per topic of the help-context table
                                                      in src/core/helpfiles.cpp, an index page and a start page)
  resources/Private/OptionsDialogs/kest_web_dialogs.zip  the HTML option pages of scripts/content/web_dialogs
Entries carry a fixed time stamp and are written in sorted order, so a rerun gives the same archive.

Run from anywhere: /usr/bin/python3 scripts/content/make_archives.py
"""
import html
import os
import re
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
STAMP = (2024, 1, 1, 0, 0, 0)


def write_zip(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w") as z:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            data = entries[name]
            z.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)


def help_topics():
    """The topic names of the help-context table, as the index page receives them (folders as %2F)."""
    source = open(os.path.join(REPO, "src", "core", "helpfiles.cpp")).read()
    macros = dict(re.findall(r'#define (\w+) "([^"]*)"', source))
    topics = []
    for macro, name in re.findall(r'\{\d+, (?:(\w+) )?"([^"]+)"\}', source):
        topic = macros.get(macro, "") + name
        if topic not in topics:
            topics.append(topic)
    first = re.search(r'kDefaultHelpTopic = "([^"]+)"', open(os.path.join(REPO, "src", "core", "helpfiles.h")).read())
    topics.append(first.group(1))
    return topics


def title_of(topic):
    base = topic.split("%2F")[-1][:-4]
    return base.replace("_", " ").replace(" ML", " (ML)").replace("((ML))", "(ML)")


# What each page says beyond its title; pages without an entry get the text of their area.
TEXTS = {
    "First_Time_User": "Kest keeps its examples in the folder Documents/Kest_12/Examples. Open one of them with "
        "File | Open A File, look at the data in the Sequence Data Explorer, and then choose an analysis from the "
        "toolbar: Distance, Phylogeny, Selection, Rates or Clocks. Every analysis first shows its options; the "
        "result opens in its own window with a caption that describes what was computed.",
    "Introduction": "Kest is a workbench for molecular evolution and phylogenetics: it reads aligned DNA, "
        "codon and protein sequences, distance matrices and trees, builds and edits alignments, and computes "
        "distances, trees, tests of selection and of the molecular clock, rates among sites and divergence times.",
    "Open_Data": "Opens a data file in the Kest format (.kst), a data session (.kdsx) or a file of another "
        "format, which Kest converts first. The data become the active data of the main window.",
    "Close_Data": "Closes the active data; open result windows stay open.",
    "Alignment_Explorer": "The Alignment Explorer builds and edits multiple sequence alignments: type or paste "
        "sequences, add them from files or trace files, align them with ClustalW or MUSCLE, and save the "
        "alignment as a session or export it as data.",
    "Sequence_Data_Explorer": "The Sequence Data Explorer shows the active sequence data one site per column. "
        "It selects taxa, groups, genes and domains, highlights conserved, variable and informative sites, "
        "translates coding data and exports the data in several formats.",
    "Distance_Data_Explorer": "The Distance Data Explorer shows the active distance matrix, selects taxa and "
        "groups and computes averages.",
    "Neighbor_Joining_Construct_Phylogeny": "Builds a tree by neighbour joining from pairwise distances, "
        "optionally with a bootstrap or interior-branch test.",
    "Maximum_Likelihood_ML": "Builds a maximum-likelihood tree under the chosen substitution model, with rates "
        "among sites, an initial tree and a tree-search method.",
    "Analyze_and_Prototype_Modes": "In Analyze mode an analysis runs on the active data. In Prototype mode the "
        "same commands save the chosen options as an analysis-options file (.kao) for the command-line edition.",
    "Not_Enough_Groups_Selected": "The analysis needs at least two groups of taxa with members. Define groups "
        "with Select Taxa and Groups and try again.",
    "Options_dialog_box_in_Tree_Explorer": "Sets the cut-off percentages of the condensed tree and of the "
        "consensus tree that the Tree Explorer computes.",
    "Exit_Editor_in_Text_Editor": "Closes the text editor; files with unsaved changes are offered for saving.",
    "Text_Editor": "The text editor opens any text file, with tabs for several files, search and replace, and "
        "tools that convert sequence files to the Kest format.",
    "Convert_to_Kest_Format": "Converts a data file of another format (FASTA, NEXUS, PHYLIP, GenBank and others) "
        "to the Kest format and opens the result in the text editor.",
    "Tree_Explorer": "The Tree Explorer shows the trees of an analysis and lets you change their layout, labels "
        "and scales, root, flip, compress and colour subtrees, and export the trees as images or Newick text.",
    "Estimate_Selection_for_each_Codon_HyPhy": "Estimates synonymous and non-synonymous substitution rates for "
        "every codon of coding data on a given tree.",
    "Analysis_Preferences_Maximum_Likelihood": "The options of maximum-likelihood analyses: substitution model, "
        "rates among sites, treatment of gaps and missing data, tree search and branch swapping.",
    "Export_Data_(Sequence_Data_Explorer)": "Writes the selected data to a file in the Kest, FASTA, NEXUS, "
        "PHYLIP or spreadsheet format, with the chosen codon positions and sites.",
    "Display_Menu_in_Sequence_Data_Explorer": "Chooses what the explorer shows: sequence names, group names, "
        "site numbers, the identical-site symbol for residues equal to the first sequence, and colours.",
    "Muscle_Options_(DNA)": "The options of the MUSCLE aligner for DNA: gap penalties, the number of iterations "
        "and the clustering method.",
    "Example_Data_Files": "Kest copies its example data into Documents/Kest_12/Examples, and the textbook data "
        "into its Ferravel folder, whenever files are missing; your own changes to them are kept.",
}

AREAS = [
    (lambda t: "Alignment_Explorer" in t or "MUSCLE" in t or "ClustalW" in t or "Trace" in t or t == "Aligning_Sequences",
     "This page belongs to the Alignment Explorer, where sequence alignments are built, edited and saved."),
    (lambda t: t.startswith("Analysis_Preferences"),
     "This group of options appears in the Analysis Preferences window that every analysis shows before it runs."),
    (lambda t: "Sequence_Data_Explorer" in t or t in ("Show_Only_Selected_Sequences",),
     "This command is part of the Sequence Data Explorer, which shows and selects the active sequence data."),
    (lambda t: "Distance_Data_Explorer" in t or t == "Export_Distance_Matrix",
     "This command is part of the Distance Data Explorer, which shows and selects the active distance data."),
    (lambda t: "Results_Matrix_Explorer" in t,
     "This command is part of the results window, which shows distance matrices and other tables of results."),
    (lambda t: "Tree_Explorer" in t or "TreeExplorer" in t or "Drawing_Options" in t or t.endswith("Trees")
     or t == "Cutoff_Options",
     "This page belongs to the Tree Explorer, which shows, edits and exports the trees of an analysis."),
    (lambda t: "Text_Editor" in t or t in ("Reverse_Complement", "Format_Selected_Sequence"),
     "This command is part of the text editor."),
]
DEFAULT_TEXT = ("This command is available from the main window. Choose it from the toolbar or its menu; the "
                "options it needs are asked for before anything is computed.")


def help_page(topic, topics):
    base = topic.split("%2F")[-1][:-4]
    depth = topic.count("%2F")
    up = "../" * depth
    title = title_of(topic)
    text = TEXTS.get(base) or next((t for test, t in AREAS if test(base)), DEFAULT_TEXT)
    return ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n"
            "<link rel=\"stylesheet\" href=\"%shelp.css\">\n</head>\n<body>\n<h1>%s</h1>\n<p>%s</p>\n"
            "<p class=\"back\"><a href=\"%sFirst_Time_User.htm\">Getting started</a></p>\n</body>\n</html>\n"
            % (html.escape(title), up, html.escape(title), html.escape(text), up))


INDEX = """<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Kest Help</title>
<link rel="stylesheet" href="help.css">
<style>
body { margin: 0; display: flex; height: 100vh; }
nav { width: 280px; overflow-y: auto; border-right: 1px solid #d0d0d0; padding: 8px; background: #f4f6f8; }
nav a { display: block; padding: 2px 0; font-size: 12px; }
iframe { flex: 1; border: 0; height: 100%%; }
</style>
</head>
<body>
<nav>
<h2>Kest Help</h2>
%s</nav>
<iframe id="topic" name="topic" src="First_Time_User.htm"></iframe>
<script>
// The page is opened as index.htm#t=<topic>, folders in the topic written %%2F.
(function () {
  "use strict";
  function show() {
    var m = /[#&]t=([^&]*)/.exec(window.location.hash);
    if (!m) return;
    var topic = decodeURIComponent(m[1]);
    if (/^([A-Za-z0-9_().\\-]+\\/)*[A-Za-z0-9_().\\-]+\\.htm$/.test(topic) && topic.indexOf("..") < 0) {
      document.getElementById("topic").src = topic;
    }
  }
  window.addEventListener("hashchange", show);
  show();
})();
</script>
</body>
</html>
"""

CSS = """body { font-family: "Open Sans", Arial, Helvetica, sans-serif; font-size: 14px; color: #222; margin: 16px 24px; }
h1 { font-size: 20px; color: #1f4e79; border-bottom: 1px solid #d0d0d0; padding-bottom: 4px; }
h2 { font-size: 16px; color: #1f4e79; }
a { color: #1f4e79; text-decoration: none; }
a:hover { text-decoration: underline; }
p.back { margin-top: 24px; font-size: 12px; }
"""


def help_archive():
    topics = help_topics()
    entries = {"index.htm": INDEX % "".join(
        '<a href="%s" target="topic">%s</a>\n' % (t.replace("%2F", "/"), html.escape(title_of(t)))
        for t in sorted(topics, key=title_of)), "help.css": CSS}
    for topic in topics:
        entries[topic.replace("%2F", "/")] = help_page(topic, topics)
    write_zip(os.path.join(REPO, "resources", "Private", "Help", "kest_web_help.zip"), entries)
    return len(entries)


def dialogs_archive():
    folder = os.path.join(HERE, "web_dialogs")
    entries = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    write_zip(os.path.join(REPO, "resources", "Private", "OptionsDialogs", "kest_web_dialogs.zip"), entries)
    return len(entries)


if __name__ == "__main__":
    print("help entries:", help_archive())
    print("dialog entries:", dialogs_archive())
