#!/usr/bin/env python3
"""Writes the default option files of the aligners and of IQ-TREE 2 into resources/Private/json/.

Usage: python3 scripts/make_option_files.py   (from anywhere; overwrites the files)
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Private", "json")
BIG = 2147483647
HEADING = "===================="

GENETIC_CODES = [
    "Standard", "Vertebrate Mitochondrial", "Invertebrate Mitochondrial", "Yeast Mitochondrial",
    "Mold Mitochondrial", "Protozoan Mitochondrial", "Coelenterate Mitochondrial", "Mycoplasma",
    "Spiroplasma", "Ciliate Nuclear", "Dasycladacean Nuclear", "Hexamita Nuclear", "Echinoderm Mitochondrial",
    "Euplotid Nuclear", "Bacterial Plastid", "Plant Plastid", "Alternative Yeast Nuclear",
    "Ascidian Mitochondrial", "Flatworm Mitochondrial", "Blepharisma Macronuclear",
    "Chlorophycean Mitochondrial", "Trematode Mitochondrial", "Scenedesmus obliquus Mitochondrial",
    "Thraustochytrium Mitochondrial"]

# IQ-TREE's own codon tables by their numbers.
IQTREE_CODES = [
    (1, "The Standard Code"), (2, "The Vertebrate Mitochondrial Code"), (3, "The Yeast Mitochondrial Code"),
    (4, "The Mold Mitochondrial Code"), (5, "The Invertebrate Mitochondrial Code"),
    (6, "The Ciliate Nuclear Code"), (9, "The Echinoderm Mitochondrial Code"),
    (10, "The Euplotid Nuclear Code"), (11, "The Bacterial Plastid Code"),
    (12, "The Alternative Yeast Nuclear Code"), (13, "The Ascidian Mitochondrial Code"),
    (14, "The Alternative Flatworm Mitochondrial Code"), (16, "The Chlorophycean Mitochondrial Code"),
    (21, "The Trematode Mitochondrial Code"), (22, "The Scenedesmus obliquus Mitochondrial Code"),
    (23, "The Thraustochytrium Mitochondrial Code"), (24, "The Pterobranchia Mitochondrial Code"),
    (25, "The Candidate Division SR1 Code")]


def base(name, display, kind, flag="", short="", indent=1, read_only=False):
    return {"FName": name, "FDisplayName": display, "FSettingType": kind, "FIsReadOnly": read_only,
            "FIsApplicable": True, "FIsChecked": False, "FIsOptional": False, "FIndentLevel": indent,
            "FShortCmdFlag": short or flag, "FLongCmdFlag": flag, "FIsAdvancedSetting": False,
            "FIsVisible": True}


def heading(name):
    s = base(name, name, "stString", indent=0, read_only=True)
    s["FStringValue"] = HEADING
    return s


def floating(name, value, lo, hi, flag="", display=None, increment=0.1, precision=2):
    s = base(name, display or name, "stFloat", flag)
    s.update({"FIncrement": increment, "FMax": hi, "FMin": lo, "FPrecision": precision, "FValue": value})
    return s


def integer(name, value, lo, hi, flag="", display=None, increment=1):
    s = base(name, display or name, "stInteger", flag)
    s.update({"FValue": value, "FIncrement": increment, "FMax": hi, "FMin": lo})
    return s


def optional(setting):
    """A row that counts only when ticked (unticked by default)."""
    setting["FIsOptional"] = True
    return setting


def picklist(name, items, value, flag="", display=None, flags=None):
    s = base(name, display or name, "stPicklist", flag)
    flags = flags or []
    s.update({"FItemIndex": items.index(value), "FPickListString": ",".join(items),
              "FShortCmdFlagPickList": ",".join(flags), "FLongCmdFlagPickList": ",".join(flags),
              "FValue": value, "FPickListName": ""})
    return s


def text(name, value, flag="", display=None, read_only=False):
    s = base(name, display or name, "stString", flag, read_only=read_only)
    s["FStringValue"] = value
    return s


def write(file_name, header, settings):
    doc = dict(header)
    doc["Count"] = len(settings)
    for i, s in enumerate(settings):
        doc["FSettings-%d" % i] = s
    with open(os.path.join(OUT, file_name), "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def muscle(kind):
    coding, amino = kind == "codons", kind == "amino"
    cluster = ["UPGMA", "UPGMB", "Neighbor Joining"]
    rows = [heading("Gap Penalties"),
            floating("Gap Open", -400.0 if kind == "dna" else -2.9, -2147483648.0, 0.0, "-gapopen"),
            floating("Gap Extend", 0.0, -2147483648.0, 0.0, "-gapextend")]
    if coding or amino:
        rows.append(floating("Hydrophobicity Multiplier", 1.2, 0.0, float(BIG), "-hydrofactor"))
    rows += [heading("Memory/Iterations"),
             integer("Max Memory in MB", 2048, 256, BIG, "-maxmb", increment=256),
             integer("Max Iterations", 16, 1, BIG, "-maxiters"),
             heading("Advanced Options")]
    if coding:
        rows.append(picklist("Genetic Code", GENETIC_CODES, "Standard", "Genetic Code Table"))
    for n, (name, flag) in enumerate((("Cluster Method (Iterations 1,2)", "-cluster1"),
                                      ("Cluster Method (Other Iterations)", "-cluster2"))):
        rows.append(picklist(name, cluster, "UPGMA", flag,
                             flags=[flag + "=" + w for w in ("upgma", "upgmb", "neighborjoining")]))
    rows.append(integer("Min Diag Length (Lambda)", 24, 0, BIG, "-diaglength"))
    label = {"dna": "DNA", "codons": "cDNA", "amino": "Amino Acids"}[kind]
    write("muscle_%s.json" % kind, {"MUSCLE Settings": label}, rows)


def clustal(kind):
    dna = kind == "dna"
    p = "DNA" if dna else "Protein"
    gap_open, gap_ext = (15.0, 6.66) if dna else (10.0, 0.2)
    on_off = ["ON", "OFF"]
    rows = [heading("Pairwise Alignment"),
            floating(p + "PWGapOpeningPenalty", gap_open, 0.0, 100.0, display="Gap Openening Penalty"),
            floating(p + "PWGapExtensionPenalty", gap_ext, 0.0, 100.0, display="Gap Extension Penalty"),
            heading("Multiple Alignment"),
            floating(p + "MAGapOpeningPenalty", gap_open, 0.0, 100.0, display="Gap Openening Penalty"),
            floating(p + "MAGapExtensionPenalty", gap_ext, 0.0, 100.0, display="Gap Extension Penalty"),
            heading("Global Options")]
    if dna:
        rows += [picklist("DNA Weight Matrix", ["IUB", "ClustalW (1.6)"], "IUB", display="DNAWeightMatrix"),
                 floating("TransitionWeightNEdit", 0.5, 0.0, 1.0, display="Transition Weight"),
                 picklist("UseNegativeMatrix", on_off, "ON", display="Use Negative Matrix")]
    else:
        rows += [picklist("ProteinWeightMatrix", ["BLOSUM", "PAM", "Gonnet", "Identity"], "BLOSUM",
                          display="Protein Weight Matrix"),
                 picklist("Residue-specificPenalties", on_off, "ON", display="Residue-specific Penalties"),
                 picklist("HydrophillicPenalties", on_off, "ON", display="Hydrophilic Penalties"),
                 integer("GapSeperationDistance", 4, 0, 100, display="Gap Separation Distance"),
                 picklist("EndGapSeperation", ["OFF", "ON"], "OFF", display="End Gap Separation")]
        if kind == "codons":
            rows.append(picklist("Genetic Code", GENETIC_CODES, "Standard", display="Genetic Code Table"))
        rows.append(picklist("UseNegativeMatrix", ["OFF", "ON"], "OFF", display="Use Negative Matrix"))
    rows += [integer("DelayDivergentCutoff", 30, 0, 100, display="Delay Divergence Cutoff(%)"),
             picklist("KeepPredefinedGaps", ["True", "False"], "True", display="Keep Predefined Gaps")]
    write("clustal_%s.json" % kind, {"MUSCLE Settings": "DNA"}, rows)


def iqtree(kind, analysis):
    st = {"DNA": "DNA", "amino": "AA", "codon": "CODON"}[kind]
    yes_no = ["Yes", "No"]
    rows = [heading("Input Data"),
            text("Alignment File", "", "input.infile_", read_only=True),
            text("Data Type", st, "-st", read_only=True)]
    if kind == "codon":
        rows.append(picklist("Genetic Code Table", [n for _, n in IQTREE_CODES], "The Standard Code",
                             "-code-table", flags=["CODON%d" % i for i, _ in IQTREE_CODES]))
    rows += [text("Tree File", "Not Applicable", "input.starting_tree_", read_only=True),
             heading("General Parameters"),
             picklist("Starting Tree", ["BIONJ Tree", "Parsimony Tree", "Random Tree"], "BIONJ Tree", "-t",
                      flags=["-t=BIONJ", "-t=PARS", "-t=RAND"]),
             text("Outgroup Sequence", "First Taxon", "-o"),
             integer("Specify a seed for the run (-seed)", 0, 0, BIG, "-seed"),
             integer("Number of Threads", 1, 1, 1024, "-nt"),
             picklist("Correct for Ascertainment bias (+ASC)", yes_no, "Yes", "+ASC", flags=["+ASC", ""]),
             picklist("Median approximation for Gamma rate heterogeneity", yes_no, "Yes", "-gmedian",
                      flags=["-gmedian", ""])]
    if analysis == "model_selection":
        rows += [heading("Model Selection Parameters"),
                 picklist("Selection Criterion", ["Akaike (AIC)", "Corrected Akaike (AICc)", "Bayesian (BIC)"],
                          "Akaike (AIC)", "-merit", flags=["-merit=AIC", "-merit=AICc", "-merit=BIC"]),
                 picklist("Model Test", ["TESTONLY", "MFP", "TESTNEWONLY"], "TESTONLY", "-m",
                          flags=["-m=TESTONLY", "-m=MFP", "-m=TESTNEWONLY"]),
                 picklist("State frequency", ["+F", "+FO", "+FQ"], "+F", "-freqtype",
                          flags=["-freqtype=+F", "-freqtype=+FO", "-freqtype=+FQ"]),
                 picklist("Rate heterogeneity", ["E", "I", "G", "I+G", "R"], "E", "-ratetype",
                          flags=["-ratetype=E", "-ratetype=I", "-ratetype=G", "-ratetype=I+G", "-ratetype=R"]),
                 picklist("Model Restriction", ["Nuclear", "Mitochondrial", "Chloroplast", "Viral"], "Nuclear",
                          "-msub", flags=["-msub=nuclear", "-msub=mitochondrial", "-msub=chloroplast",
                                          "-msub=viral"]),
                 picklist("Use Full Tree Search", ["Enabled", "Disabled"], "Enabled", "-mtree",
                          flags=["-mtree=Enabled", "-mtree=Disabled"])]
    else:
        models = {"DNA": ["GTR", "HKY", "K2P", "JC", "TN93", "F81"],
                  "amino": ["LG", "WAG", "JTT", "Dayhoff", "mtREV", "Poisson"],
                  "codon": ["MG", "GY", "KOSI07", "SCHN05"]}[kind]
        rows += [heading("Substitution Model"),
                 picklist("Model", models, models[0], "-m", flags=["-m=" + m for m in models]),
                 picklist("State frequency", ["+F", "+FO", "+FQ"], "+F", "-freqtype",
                          flags=["-freqtype=+F", "-freqtype=+FO", "-freqtype=+FQ"]),
                 picklist("Rate heterogeneity", ["+G", "+I", "+I+G", "+R", "None"], "+G", "-ratetype",
                          flags=["-ratetype=+G", "-ratetype=+I", "-ratetype=+I+G", "-ratetype=+R", ""]),
                 heading("Tree Search Parameters"),
                 integer("No. of initial parsimony trees", 100, 0, 10000, "-ninit"),
                 integer("No. of candidate trees to keep", 5, 1, 1000, "-ntop"),
                 integer("No. of stop iterations", 100, 1, 100000, "-nstop"),
                 floating("Perturbation strength", 0.5, 0.01, 1.0, "-pers"),
                 integer("SH-aLRT Branch Test", 1000, 0, 100000, "-alrt"),
                 picklist("Approximate Bayes Test", yes_no, "Yes", "-abayes", flags=["-abayes", ""]),
                 optional(integer("Number of Quartets", 25, 25, BIG, "-lmap")),
                 heading("Bootstrap Parameters"),
                 picklist("Bootstrap Type", ["Ultrafast", "Standard", "None"], "Ultrafast", "-bsflag",
                          flags=["-bsflag=-bb", "-bsflag=-b", ""]),
                 integer("No. of bootstrap replicates", 1000, 1, 100000, "-bsrep"),
                 floating("Min correlation coefficient", 0.99, 0.5, 1.0, "-bcor", increment=0.01),
                 integer("Max. no. of iterations", 1000, 1, 100000, "-nm"),
                 integer("Iteration interval", 100, 1, 100000, "-nstep"),
                 picklist("Refine trees by NNI", ["No", "Yes"], "No", "-bnni", flags=["", "-bnni"])]
    rows += [heading("Custom Parameters"), text("Additional Command Flags", "", "-custom-flags")]
    label = {"DNA": "Nucleotide", "amino": "Amino Acid", "codon": "Codons"}[kind]
    write("iqtree_%s_%s.json" % (kind, analysis),
          {"Analysis": "Model Selection" if analysis == "model_selection" else "Tree Inference",
           "DataType": label}, rows)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for k in ("dna", "codons", "amino"):
        muscle(k)
        clustal(k)
    for k in ("DNA", "amino", "codon"):
        for a in ("model_selection", "tree_inference"):
            iqtree(k, a)
