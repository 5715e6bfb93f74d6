#!/usr/bin/env python3
# Writes settings.json: an external tool's settings file as the options grid loads it (made by hand here,
# one setting of each kind and state the grid treats differently). Run: python3 make_settings.py
import json


def base(name, kind, indent=1, short="", long="", ro=False, app=True, opt=False, chk=False, adv=False, hint=""):
    s = {"FName": name, "FDisplayName": name, "FSettingType": kind, "FIsReadOnly": ro, "FIsApplicable": app,
         "FIsChecked": chk, "FIsOptional": opt, "FIndentLevel": indent, "FShortCmdFlag": short,
         "FLongCmdFlag": long, "FIsAdvancedSetting": adv, "FIsVisible": True}
    if hint:
        s["FHint"] = hint
    return s


def text(name, value, **kw):
    s = base(name, "stString", **kw)
    s["FStringValue"] = value
    return s


def integer(name, value, lo, hi, **kw):
    s = base(name, "stInteger", **kw)
    s.update({"FValue": value, "FIncrement": 1, "FMax": hi, "FMin": lo})
    return s


def real(name, value, lo, hi, **kw):
    s = base(name, "stFloat", **kw)
    s.update({"FIncrement": 0.1, "FMax": hi, "FMin": lo, "FPrecision": 2, "FValue": value})
    return s


def pick(name, items, flags, index, kind="stPicklist", **kw):
    s = base(name, kind, **kw)
    s.update({"FItemIndex": index, "FPickListString": items, "FShortCmdFlagPickList": flags,
              "FLongCmdFlagPickList": flags, "FValue": items.split(",")[index], "FPickListName": name})
    return s


settings = [
    text("Input", "====================", indent=0, ro=True),
    text("Alignment File", "", short="-s", long="input.infile_"),
    text("Starting Tree", "", short="-t", long="input.starting_tree_", opt=True, chk=True),
    integer("Ultrafast Bootstrap", 1000, 1000, 100000, short="-B", long="--ufboot", hint="Replicates of the bootstrap"),
    real("Perturbation Strength", 0.5, 0.1, 1.0, short="-pers", long="--perturbation", adv=True),
    pick("Substitution Model", "GTR,HKY,JC", "-m GTR,-m HKY,-m JC", 1, short="-m", long="--model"),
    pick("Output Files", "treefile,log,iqtree", "treefile,log,iqtree", 0, kind="stMultiPickList", short="--out",
         long="--output"),
    text("Partition File", "", short="-p", long="--partition", opt=True, chk=False),
    text("Genetic Code", "Standard", short="-st", long="--code", ro=True),
    text("Prefix", "a_rather_long_output_prefix_for_the_run_of_the_tool_xyz12", short="-pre", long="--prefix"),
    integer("Threads", 1, 1, 8, short="-nt", long="--threads", ro=True, app=False),
]
doc = {"Count": len(settings)}
for i, s in enumerate(settings):
    doc["FSettings-%d" % i] = s
with open("settings.json", "w") as f:
    json.dump(doc, f, indent=1)
    f.write("\n")
