#!/bin/sh
# Writes layout_shapes.txt beside this script: one line per tree, style and extra of the test
# TreeLayoutShapes (tests/treedraw/TreeLayoutShapesTest.cpp), with a digest of every node's position,
# hidden flag and bracket extents. It was written by the build of commit c4be151, whose layout still
# walked down (or up) the tree from every node; the test holds the present layout to it.
# The circle-heights lines came later from the build of commit eac653d9, which wrote every other line
# unchanged (the same steps with that commit).
# The rectangular-heights(-prepared), +compressed-zero and +supports lines came from the build of commit ea8fc8bb in
# the same way (every earlier line written again unchanged), and the outgroup and 2,000-tip lines from the
# build of commit 389b344e (every earlier line again unchanged).
#   git worktree add /tmp/old c4be151 && cp tests/treedraw/TreeLayoutShapesTest.cpp /tmp/old/tests/treedraw/
#   (cd /tmp/old && scripts/build.sh --target test_treedraw)
#   BUILD_DIR=/tmp/old/build sh tests/data/treedraw/make_layout_shapes.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
KEST_LAYOUT_SHAPES_OUT="$here/layout_shapes.txt" "${BUILD_DIR:-build}/bin/test_treedraw" \
  --gtest_filter='TreeLayoutShapes.*'
