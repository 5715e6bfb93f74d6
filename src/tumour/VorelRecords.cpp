/*
 * Turns the service's two kinds of reply into records. A gene search arrives as an XML file, which
 * LoadFromFile walks through ParseNode into a list of entries. A prediction arrives as a text line
 * that passes through SplitVorelCommaText, then ParseRowValues, then the TMutationDiagnosis
 * constructor, which picks its fields by column position. A column without a usable number becomes
 * MissingValue instead of raising, whereas a row that is too short is refused.
 */
#include "tumour/VorelRecords.h"

#include <cmath>
#include <pugixml.hpp>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

// The copy constructor and the assignment operator both come here, so a field added to the class
// must be added here too or copies lose it.
void TGeneEntry::Assign(const TGeneEntry& source) {
  GeneName = source.GeneName;
  NmId = source.NmId;
  NpId = source.NpId;
  Product = source.Product;
}

void TEzidSearchResult::LoadFromFile(const std::string& fileName) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(fileName.c_str());
  if (!parsed)
    throw EKestError("The gene search reply " + ExtractFileName(fileName) + " is not valid XML (offset " +
                     std::to_string(parsed.offset) + "): " + parsed.description());
  const pugi::xml_node root = doc.document_element();
  // The root element's own name is not checked; only its children are read. Entries from an
  // earlier load stay in the list.
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    ParseNode(child, nullptr);
}

void TEzidSearchResult::AddEntry(const TGeneEntry& entry) {
  FEntries.push_back(std::make_unique<TGeneEntry>(entry));
}

// The pointer is borrowed from the list. Each entry is allocated on its own, so it keeps its
// address when more entries are added.
const TGeneEntry* TEzidSearchResult::GetEntry(int index) const {
  if (index < 0 || index >= numResults()) return nullptr;
  return FEntries[static_cast<size_t>(index)].get();
}

void TEzidSearchResult::ParseNode(const pugi::xml_node& element, TGeneEntry* current) {
  static const std::vector<std::string> kNames = {"result", "error", "gene_name", "nmid", "npid", "product"};
  // White space and comments between the elements are nodes too and are passed over here.
  if (element.type() != pugi::node_element) return;
  const std::string name = element.name();
  try {
    switch (IndexOfText(name, kNames)) {
      case 0: {
        // The entry is added before its children are read, so a result without usable fields still
        // counts in numResults. A result nested in another one gets an entry of its own.
        FEntries.push_back(std::make_unique<TGeneEntry>());
        TGeneEntry* entry = FEntries.back().get();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
          ParseNode(child, entry);
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5: {
        const pugi::xml_node value = element.first_child();
        // Caught at the end of this same call, so an empty element costs one message and leaves
        // its field blank, while its siblings are still read.
        if (!value) throw EKestError("the element \"" + name + "\" has no value");
        // A field outside any result has no entry to fill.
        if (!current) break;
        const std::string text = value.value();
        const int kind = IndexOfText(name, kNames);
        if (kind == 2) current->GeneName = text;
        if (kind == 3) current->NmId = text;
        if (kind == 4) current->NpId = text;
        if (kind == 5) current->Product = text;
        break;
      }
      default:
        break;  // "error" and unknown elements: their children are not walked
    }
  } catch (const std::exception& e) {
    FParseMessages.push_back("An error occurred when reading the gene search results: " +
                             std::string(e.what()));
  }
}

// Either a comma or a blank ends an unquoted field, and blanks around a comma belong to it: "a ,
// b" and "a b" both give two fields. Two commas in a row give an empty field between them, so
// "a,,b" gives three. A line of blanks gives no fields at all.
std::vector<std::string> SplitVorelCommaText(const std::string& line) {
  std::vector<std::string> fields;
  // A zero byte is not a blank here and stays part of its field.
  const auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= 32; };
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && blank(line[i])) ++i;
  if (i >= n) return fields;
  while (true) {
    std::string field;
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          // A doubled quote is taken as one and the field goes on: "a""b" reads as a"b. A single
          // quote closes the field, and an unclosed one runs to the end of the line.
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < n && line[i] != ',' && !blank(line[i])) field += line[i++];
    }
    fields.push_back(field);
    while (i < n && blank(line[i])) ++i;
    if (i < n && line[i] == ',') {
      ++i;
      while (i < n && blank(line[i])) ++i;
      if (i >= n) {
        fields.emplace_back();  // a comma at the very end gives an empty last field
        break;
      }
      continue;
    }
    // Text left here was separated by blanks only, or follows a closing quote directly, and starts
    // the next field.
    if (i >= n) break;
  }
  return fields;
}

// The order of the tests sets the type: an empty field stays empty text, and a whole number too
// large for 32 bits, such as 3000000000, is tried as a floating-point number. Fields beyond the
// 44th are converted and kept as well. After a false return the row is empty.
bool ParseRowValues(const std::vector<std::string>& fields, TVorelRow& values) {
  values.clear();
  if (fields.size() < static_cast<size_t>(kVorelReplyColumns)) return false;
  for (const std::string& f : fields) {
    int32_t i = 0;
    Extended d = 0;
    if (f.empty())
      values.emplace_back(std::string());
    else if (TryStrToInt(f, i))
      values.emplace_back(static_cast<int64_t>(i));
    else if (TryStrToFloat(f, d))
      values.emplace_back(static_cast<double>(d));
    else
      values.emplace_back(f);
  }
  return true;
}

namespace {

// A text column that happened to read as a number is written out again from that number, so its
// original spelling may not survive.
std::string TextOf(const TVorelValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return IntToStr(*i);
  if (const auto* d = std::get_if<double>(&v)) return FloatToStr(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::string();
}

// Text, including that of an empty field, has no number to give and becomes MissingValue.
Extended FloatOf(const TVorelValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<Extended>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return MissingValue;
}

int64_t IntegerOf(const TVorelValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<int32_t>(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    // The range is tested before rounding because converting a value outside 32 bits would be
    // undefined: 3000000000.0 gives MissingValue.
    if (!std::isfinite(*d) || std::fabs(*d) > 2147483647.0) return MissingValue;
    return static_cast<int32_t>(Round(*d));
  }
  return MissingValue;
}

}  // namespace

TMutationDiagnosis::TMutationDiagnosis(const TVorelRow& row) {
  if (row.size() < static_cast<size_t>(kVorelReplyColumns))
    throw EKestError("A prediction row needs " + std::to_string(kVorelReplyColumns) + " values, not " +
                     std::to_string(row.size()));
  // Column numbers count from 0 and follow the reply's layout, not the order of the fields. The
  // highest one used is 43, which the size test above covers.
  RsId = TextOf(row[4]);
  PeptideId = TextOf(row[10]);
  MrnaAccession = TextOf(row[6]);
  ReferenceAA = TextOf(row[13]);
  MutantAA = TextOf(row[12]);
  Consensus = TextOf(row[41]);
  EzidPrediction = TextOf(row[20]);
  EzidPValue = FloatOf(row[22]);
  PolyPhen2Prediction = TextOf(row[42]);
  PolyPhen2Balanced = TextOf(row[23]);
  SiftPrediction = TextOf(row[43]);
  SiftBalanced = TextOf(row[26]);
  EzidImpact = FloatOf(row[21]);
  PolyPhen2Impact = FloatOf(row[24]);
  SiftImpact = FloatOf(row[27]);
  GranthamDistance = FloatOf(row[39]);
  Blosum62 = FloatOf(row[40]);
  SubstitutionRate = FloatOf(row[16]);
  PositionTimeSpan = FloatOf(row[19]);
  MutationTimeSpan = FloatOf(row[31]);
  Chromosome = TextOf(row[0]);
  ChromosomePosition = IntegerOf(row[1]);
  Strand = TextOf(row[5]);
  NucleotidePosition = IntegerOf(row[7]);
  AAPosition = IntegerOf(row[11]);
  WildNucleotide = TextOf(row[8]);
  MutantNucleotide = TextOf(row[9]);
}

// To find the next match, pass the last result plus 1; a start above 17 gives -1 and one below 1
// counts as 1. An empty search text matches at the start column itself. The column numbers are
// this method's own, not the positions in the reply row.
int TMutationDiagnosis::FindText(const std::string& searchText, int startColumn) const {
  const std::string term = UpperCase(searchText);
  for (int k = std::max(startColumn, 1); k <= 17; ++k) {
    std::string text;
    switch (k) {
      case 1:
        text = RsId;
        break;
      case 2:
        text = PeptideId;
        break;
      case 3:
        text = MrnaAccession;
        break;
      case 4:
        text = ReferenceAA;
        break;
      case 5:
        text = MutantAA;
        break;
      case 6:
        text = Consensus;
        break;
      case 7:
        text = EzidPrediction;
        break;
      case 8:
        // Number columns are compared through their FloatToStr text, so a part of a number matches
        // too.
        text = FloatToStr(EzidPValue);
        break;
      case 9:
        text = PolyPhen2Prediction;
        break;
      case 10:
        text = PolyPhen2Balanced;
        break;
      case 11:
        text = SiftPrediction;
        break;
      case 12:
        text = SiftBalanced;
        break;
      case 13:
        text = FloatToStr(EzidImpact);
        break;
      case 14:
        text = FloatToStr(PolyPhen2Impact);
        break;
      case 15:
        text = FloatToStr(SiftImpact);
        break;
      case 16:
        text = FloatToStr(GranthamDistance);
        break;
      case 17:
        text = FloatToStr(Blosum62);
        break;
    }
    if (k >= 2) text = UpperCase(text);
    if (text.find(term) != std::string::npos) return k;
  }
  return -1;
}

}  // namespace kest
