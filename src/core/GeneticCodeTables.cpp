/*
 * Looks up genetic code tables by index or name, preferring a private file of names and tables and
 * falling back to the built-in list when that file cannot be used. The file is loaded anew by each
 * call that consults it and nothing is cached, so an index is good only while the file stays as it
 * is. Callers get a valid index from the count or from a search by name, then read the name or
 * table at it.
 */
#include "core/GeneticCodeTables.h"

#include <iterator>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {

// Table holds 64 one-letter amino acids, * for a stop, with the codon bases in the order T, C, A,
// G and the first base changing slowest. ATG is at 2 * 16 + 0 * 4 + 3 = 35, an M in the Standard
// table.
struct TBuiltInCode {
  const char* Name;
  const char* Table;
};

// The NCBI translation tables named in the comments, in the order of the shipped file.
constexpr TBuiltInCode kBuiltInCodes[] = {
    {"Standard", "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},                    // 1
    {"Vertebrate Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG"},    // 2
    {"Invertebrate Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG"},  // 5
    {"Yeast Mitochondrial", "FFLLSSSSYY**CCWWTTTTPPPPHHQQRRRRIIMMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},         // 3
    {"Mold Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},          // 4
    {"Protozoan Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},     // 4
    {"Coelenterate Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},  // 4
    {"Mycoplasma", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},                  // 4
    {"Spiroplasma", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},                 // 4
    {"Ciliate Nuclear", "FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},             // 6
    {"Dasycladacean Nuclear", "FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},       // 6
    {"Hexamita Nuclear", "FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},            // 6
    {"Echinoderm Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG"},    // 9
    {"Euplotid Nuclear", "FFLLSSSSYY**CCCWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},            // 10
    {"Bacterial Plastid", "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},           // 11
    {"Plant Plastid", "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},               // 11
    {"Alternative Yeast Nuclear", "FFLLSSSSYY**CC*WLLLSPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},   // 12
    {"Ascidian Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSGGVVVVAAAADDEEGGGG"},      // 13
    {"Flatworm Mitochondrial", "FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG"},      // 14
    {"Blepharisma Macronuclear", "FFLLSSSSYY*QCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},    // 15
    {"Chlorophycean Mitochondrial",
     "FFLLSSSSYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},                             // 16
    {"Trematode Mitochondrial", "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNNKSSSSVVVVAAAADDEEGGGG"},  // 21
    {"Scenedesmus obliquus Mitochondrial",
     "FFLLSS*SYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},  // 22
    {"Thraustochytrium Mitochondrial",
     "FF*LSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"},  // 23
};

// Follows the array when rows are added. Rows are reached by position, which is not the NCBI
// number: index 2 is table 5.
constexpr int kBuiltInCount = static_cast<int>(std::size(kBuiltInCodes));

// The file's lines; raises on every failure, an empty file included.
TStringList LoadCodeTables() {
  TStringList lines;
  lines.LoadFromFile(GetPrivateFile(kCodeTablesFile, true));
  // An empty file would otherwise count as 0 tables; raising makes the callers fall back to the
  // built-in ones.
  if (lines.IsEmpty()) throw EKestError("The genetic code tables file is empty");
  return lines;
}

}  // namespace

std::string StandardCodeTable() {
  // Relies on Standard staying the first row; the file is not consulted.
  return kBuiltInCodes[0].Table;
}

int BuiltInCodeTableCount() {
  return kBuiltInCount;
}

std::string BuiltInCodeTableNameAt(int index) {
  return index >= 0 && index < kBuiltInCount ? kBuiltInCodes[index].Name : "";
}

std::string BuiltInCodeTableAt(int index) {
  return index >= 0 && index < kBuiltInCount ? kBuiltInCodes[index].Table : "";
}

int CodeTableCount() {
  try {
    return LoadCodeTables().Count();
  } catch (const std::exception&) {
    // Any load failure ends here, and the count then matches the list that the lookups by index
    // fall back to.
    return kBuiltInCount;
  }
}

std::string CodeTableNameAt(int index) {
  try {
    TStringList lines = LoadCodeTables();
    // Caught just below, so an index outside the file's lines gets the built-in name at that
    // index, or an empty string when there is none.
    if (index < 0 || index >= lines.Count()) throw EKestError("Code table index out of range");
    return lines.Names(index);
  } catch (const std::exception&) {
    return BuiltInCodeTableNameAt(index);
  }
}

std::string CodeTableAt(int index) {
  try {
    TStringList lines = LoadCodeTables();
    if (index < 0 || index >= lines.Count()) throw EKestError("Code table index out of range");
    return lines.Values(lines.Names(index));
  } catch (const std::exception&) {
    return BuiltInCodeTableAt(index);
  }
}

bool SameCodeTableName(const std::string& a, const std::string& b) {
  // Trimmed first, as outer blanks would otherwise become underscores and spoil the match; "Plant
  // Plastid " and "Plant_Plastid" are the same name.
  return SameText(SpacesToUnderscores(Trim(a)), SpacesToUnderscores(Trim(b)));
}

// Among duplicate names the lowest index wins. Each step loads the file again through
// CodeTableNameAt, so a miss over 24 lines costs 25 loads.
int FindCodeTable(const std::string& name) {
  if (Trim(name).empty()) return -1;
  const int n = CodeTableCount();
  for (int i = 0; i < n; ++i)
    if (SameCodeTableName(CodeTableNameAt(i), name)) return i;
  return -1;
}

}  // namespace kest
