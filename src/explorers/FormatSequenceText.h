#pragma once
// The text editor's sequence utilities: a selected piece of sequence text merged onto one line, cleaned of
// blanks and digits, cut into groups, or reverse-complemented.
#include <string>

namespace kest {

// Mode flags, combined by or; the menu commands use 1, 2, 6, 10 and 16.
enum TSequenceTextMode {
  stmMerge = 1,
  stmClean = 2,
  stmGroupBy3 = 4,
  stmGroupBy10 = 8,
  stmReverseComplement = 16
};

// Merge wins over cleaning, cleaning over the reverse complement; grouping works on the cleaned text and
// puts a blank after every complete group of residues, counted over the whole text, not per line.
std::string FormatSequenceText(const std::string& text, int mode);

}  // namespace kest
