#!/bin/sh
# Regenerates the DendroPy reading of awkward12.nex (the NEXUS text of the 12-taxon tree of
# NexusWriterTest, stored as the writer made it). Needs python3-dendropy 4.5.
cd "$(dirname "$0")" && /usr/bin/python3 read_dendropy.py awkward12.nex > awkward12.dendropy.json
