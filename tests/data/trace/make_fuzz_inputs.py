#!/usr/bin/env python3
"""Damaged traces kept for the trace reader's fuzz body (tests/data/fuzz/trace/), made from the fixtures here.

Run from tests/data: python3 trace/make_fuzz_inputs.py
"""
import struct

ab = open("trace/run12.ab1", "rb").read()
# The directory points past the end once the file is cut.
open("fuzz/trace/abif_cut_in_data", "wb").write(ab[:1000])

scf = bytearray(open("trace/ours_run12.scf", "rb").read())
scf[4:8] = struct.pack(">I", 0x7FFFFFFF)  # a sample count far past the end
open("fuzz/trace/scf_samples_past_end", "wb").write(bytes(scf))

scf = bytearray(open("trace/ours_run12.scf", "rb").read())
scf[16:20] = struct.pack(">I", 0xFFFFFFF0)  # a negative left clip
scf[20:24] = struct.pack(">I", 3)  # a right clip before it
open("fuzz/trace/scf_clips_out_of_order", "wb").write(b"\0" * 128 + bytes(scf))
