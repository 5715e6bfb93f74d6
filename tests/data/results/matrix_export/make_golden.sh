#!/bin/sh
# Records the reference files of tests/results/MatrixExportFilesTest.cpp with the build at hand. They were
# made on the build of the cell-by-cell spreadsheet writer (commit 7e3ba43, which added this script); run it again
# only to extend the cases, on that commit, never to make a failing comparison pass. Recorded once more when
# the matrix writer began to keep names as given (a blank no longer written "_"): a check then found every
# byte but those of the names as before.
set -e
root=$(cd "$(dirname "$0")/../../../.." && pwd)
KEST_RECORD_MATRIX_EXPORT=1 "$root/build/bin/test_results" --gtest_filter='MatrixExportFiles.*'
