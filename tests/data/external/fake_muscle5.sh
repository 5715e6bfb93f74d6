#!/bin/sh
# A stand-in for MUSCLE 5 that only says its version, as Debian's muscle 5.1 does.
if [ "$1" = "-version" ]; then echo "muscle 5.1.linux64 [12f0e2]"; exit 0; fi
exit 1
