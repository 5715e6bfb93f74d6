// The NEXUS files that external programs and the codon-selection service receive.
#include <fstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"

namespace kest {

namespace {

// A quoted NEXUS word: single quotes doubled; control characters cannot be carried.
std::string QuotedNexusName(const std::string& name) {
  // Surrounds the name with single quotes and doubles each one inside it, so a'b becomes 'a''b'.
  // An empty name comes back as two quotes.
  std::string out = "'";
  for (char c : name) {
    // Plain char may be signed, in which case the bytes of a non-ASCII name would be negative and
    // fall below 0x20. The cast lets them pass the test as ordinary characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      throw EKestError("The taxon name \"" + name +
                       "\" holds a control character and cannot be written to a NEXUS file");
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Appends a TAXA and a CHARACTERS block to out without clearing it. Row i of the matrix pairs
// names[i] with seqs[i], so seqs needs at least as many entries as names; sequence lengths are not
// checked here but in the two callers.
void AppendNexus(TStringList& out, const std::vector<std::string>& names,
                 const std::vector<std::string>& seqs, std::size_t nchar, const std::string& dataType,
                 char gap, char missing) {
  // Quoting comes before the first Add, so a name that cannot be written throws while out is still
  // unchanged.
  std::vector<std::string> quoted;
  for (const std::string& n : names) quoted.push_back(QuotedNexusName(n));
  std::string labels(16, ' ');
  for (const std::string& q : quoted) labels += q + " ";
  labels += ";";
  out.Add("#NEXUS");
  out.Add("");
  out.Add("BEGIN TAXA;");
  out.Add("        DIMENSIONS NTAX=" + std::to_string(names.size()) + ";");
  out.Add("        TAXLABELS");
  out.Add(labels);
  out.Add("END;");
  out.Add("");
  out.Add("BEGIN CHARACTERS;");
  out.Add("        DIMENSIONS NCHAR=" + std::to_string(nchar) + ";");
  out.Add("        FORMAT");
  out.Add("                DATATYPE=" + dataType);
  out.Add("                GAP=" + std::string(1, gap));
  out.Add("                MISSING=" + std::string(1, missing));
  out.Add("        ;");
  out.Add("");
  out.Add("MATRIX");
  for (std::size_t i = 0; i < names.size(); ++i) out.Add("      " + quoted[i] + " " + seqs[i]);
  out.Add("        ;");
  out.Add("END;");
}

}  // namespace

void TD_InputSeqData::WriteNexusToStrings(TStringList& out, const std::vector<const char*>& seqs,
                                          int32_t nSites, const std::string& dataType) {
  // A negative site count is treated as zero before the conversion to an unsigned type, where it
  // would turn into a huge length.
  const auto nchar = static_cast<std::size_t>(std::max(nSites, 0));
  std::vector<std::string> names, texts;
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    // The index into seqs doubles as the taxon index, so the pointers must stand in the data set's
    // taxon order.
    names.push_back(GetTaxonName(static_cast<int32_t>(i)));
    const char* s = seqs[i];
    const std::size_t length = s ? std::char_traits<char>::length(s) : 0;
    if (length < nchar)
      throw EKestError("The sequence of \"" + names.back() + "\" has " + std::to_string(length) +
                       " sites, fewer than the " + std::to_string(nchar) + " to be written");
    // Takes the first nchar characters and drops the rest: with nSites 3, "ACGTT" is written as
    // "ACG".
    texts.emplace_back(s, nchar);
  }
  AppendNexus(out, names, texts, nchar, dataType, GapSym, MissSym);
}

void TD_InputSeqData::WriteNexusFile(const std::filesystem::path& fileName, const TStringList& names,
                                     const TStringList& seqs, bool isAmino) {
  if (names.Count() != seqs.Count())
    throw EKestError("There are " + std::to_string(names.Count()) + " taxon names for " +
                     std::to_string(seqs.Count()) + " sequences");
  // The last sequence sets the length that the loop demands of each one; with no sequences NCHAR
  // is 0.
  const std::size_t nchar = seqs.Count() > 0 ? seqs[seqs.Count() - 1].size() : 0;
  const char any = isAmino ? 'X' : 'N';
  const char missing = static_cast<char>(std::toupper(static_cast<unsigned char>(MissSym)));
  std::vector<std::string> nameList, texts;
  for (int i = 0; i < seqs.Count(); ++i) {
    if (seqs[i].size() != nchar)
      throw EKestError("The sequence of \"" + names[i] + "\" has " + std::to_string(seqs[i].size()) +
                       " sites where the others have " + std::to_string(nchar));
    std::string s = seqs[i];
    // Upper-casing comes first, so a lower-case x or n is also recognised as the fully ambiguous
    // code. With '?' as MissSym, the protein "axk" becomes "A?K".
    for (char& c : s) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == any) c = MissSym;
    }
    nameList.push_back(names[i]);
    texts.push_back(std::move(s));
  }
  // The count, length and name checks have passed before the file is touched, so a rejected data
  // set leaves an existing file as it was.
  TStringList lines;
  AppendNexus(lines, nameList, texts, nchar, isAmino ? "PROTEIN" : "DNA", GapSym, missing);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteFileAtomically(fileName.string(), text);
}

}  // namespace kest
