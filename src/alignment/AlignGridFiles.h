#pragma once
// The kinds of sequence file the grid imports, told apart by their first bytes, and the importer of trace
// files, which the trace editor's readers install.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ReadQuestion.h"

namespace kest {

class TAlignGridCore;

enum TSeqFileKind { sfkAbi, sfkScf, sfkFasta, sfkText };

// Looks at the first 256 bytes only: "ABIF" or ".scf" at offset 0 or 128 (behind a 128-byte Macintosh
// header), else any ">" makes FASTA, else plain text. A file that cannot be opened counts as text.
TSeqFileKind DetectSequenceFileKind(const std::string& fileName);

// The residues of a plain sequence file, blanks dropped; empty when the user declined the characters
// outside allowed (upper case; "-" always passes). Unless answers hold it, stops with one question
// (EReadQuestion) naming them all.
std::optional<std::string> PlainSequenceResidues(const std::vector<std::string>& lines,
                                                 const std::string& allowed, const TReadAnswers& answers);

// Inserts the base calls of an ABIF or SCF file at the grid's current row; false when the user cancelled
// or the file was refused.
using TTraceImporter =
    std::function<bool(TAlignGridCore& grid, const std::string& fileName, TSeqFileKind kind)>;
// Returns the previous importer.
TTraceImporter SetTraceImporter(TTraceImporter importer);

}  // namespace kest
