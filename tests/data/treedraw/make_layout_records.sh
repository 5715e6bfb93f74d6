#!/bin/sh
# Writes layout_records.txt beside this script: one line per tree, style and extra of the test
# TreeLayoutShapes (tests/treedraw/TreeLayoutShapesTest.cpp), with a digest of every field the preparation
# and the layout write into the node records, and the control's extents. It was written by the build of
# commit 58d9dae, whose passes all ran over the node records; the test holds the present layout to it.
# The circle-heights lines came later from the build of commit eac653d9, which wrote every other line
# unchanged (the same steps with that commit).
# The rectangular-heights(-prepared), +compressed-zero and +supports lines came from the build of commit ea8fc8bb in
# the same way (every earlier line written again unchanged), and the outgroup and 2,000-tip lines from the
# build of commit 389b344e (every earlier line again unchanged). The digest took in each record's sector
# later; every line was then written again by the build of commit 8084dcb4 (whose other fields' digests
# matched the lines before).
#   git worktree add /tmp/old 58d9dae && cp tests/treedraw/TreeLayoutShapesTest.cpp /tmp/old/tests/treedraw/
#   (cd /tmp/old && scripts/build.sh --target test_treedraw)
#   BUILD_DIR=/tmp/old/build sh tests/data/treedraw/make_layout_records.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
KEST_LAYOUT_RECORDS_OUT="$here/layout_records.txt" "${BUILD_DIR:-build}/bin/test_treedraw" \
  --gtest_filter='TreeLayoutShapes.Records*'
