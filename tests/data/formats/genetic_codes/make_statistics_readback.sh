#!/bin/sh
# Reads the synonymous-site workbook of the standard code, written by SelectGeneticCodeDlgTest with
# KEST_CODE_FIXTURE_DIR=this folder, with openpyxl (Debian python3-openpyxl) through tests/data/results/readback.py.
cd "$(dirname "$0")" || exit 1
/usr/bin/python3 ../../results/readback.py xlsx standard_syn_sites.xlsx > standard_syn_sites.openpyxl.json
