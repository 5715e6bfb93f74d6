/*
 * Parses a frequency file into loci and, at the same index, lists of per-population frequency
 * records. ReadHeader must run first, because ReadData starts from the token that the header left
 * current. For each locus ReadData reads the command, the allele names and the population lines,
 * and the last step stops at the next "Command" or at the end of the input. The first locus fixes
 * the population names, their order and their number, and later loci are checked against them. A
 * sum that needs confirming ends the reading with a question, and ReadAlleleFreqAsking starts over
 * with a new reader.
 */
#include "data/LexAlleleFreq.h"

#include <cmath>
#include <unordered_set>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/TextRoutines.h"

namespace kest {

void TLexAlleleFreq::LoadKeywordLists() {
  if (!Variables) {
    // The list is filled before it becomes the member, so a load that throws leaves the member
    // null and a later call tries again.
    auto list = std::make_unique<TStringList>();
    list->LoadFromFile(GetPrivateFile("Private/Ini/AlleleFreqKeywords.ini", true));
    Variables = std::move(list);
  }
  if (!TokenTexts) {
    auto list = std::make_unique<TStringList>();
    list->LoadFromFile(GetPrivateFile("Private/Ini/StringToToken.ini", true));
    TokenTexts = std::move(list);
    CheckTokenList();
  }
}

bool TLexAlleleFreq::ReadHeader() {
  StartReading();
  LoadKeywordLists();
  for (const char* s : {"#", "KEST", "#", "Title"}) {
    NextToken();
    ExpectSymbol(s);
  }
  // The title runs to the end of its line; a closing ";" is not part of it.
  ReadDelimitedString('\r');
  std::string title = Trim(TokenString());
  if (!title.empty() && title.back() == ';') title = TrimRight(title.substr(0, title.size() - 1));
  Title = title;
  const auto readDescription = [this]() {
    ReadDelimitedString(';');
    Description = Trim(TokenString());
    NextToken();
  };
  // Format and Description may both be absent, but a Description is accepted after Format, not
  // before it. The token after the last part read stays current for ReadData, so reading one token
  // more here would lose the first "Command".
  NextToken();
  if (TokenSymbolIs("#")) {
    NextToken();
    if (TokenSymbolIs("Format")) {
      HasFormat = true;
      ReadStatement(false);
      NextToken();
      if (TokenSymbolIs("#")) {
        NextToken();
        if (TokenSymbolIs("Description")) readDescription();
      }
    } else {
      HasFormat = false;
      if (TokenSymbolIs("Description")) readDescription();
    }
  }
  return true;
}

void TLexAlleleFreq::ReadStatement(bool command) {
  while (true) {
    NextToken();
    if (TokenString() == ";") return;
    // The token just tested against ";" is the key, so it is handed back for ReadAssignment to
    // read again.
    PushedBack = true;
    TSnTokenCode key = snNoToken;
    TSnTokenCode value = snNoToken;
    int32_t number = 0;
    ReadAssignment(key, value, number);
    if (command) {
      if (key != snNAlleles && key != snLocusName)
        RaiseParseError("Invalid Domain information command: " + TokenString());
    } else {
      CheckFormatKey(key);
    }
    // A key numbered above 0 takes a listed option, whose code is in value. A key numbered 0 takes
    // free text, so the kind of the token still current is passed instead, and ApplyAssignment
    // reads its text or number from that token.
    ApplyAssignment(key, number > 0 ? value : Token);
  }
}

void TLexAlleleFreq::ApplyAssignment(TSnTokenCode key, TSnTokenCode value) {
  switch (key) {
    case snDataType:
      if (value != snGenotypeFreq && value != snMicrosatellites && value != snAlleleFreq)
        RaiseParseError("Invalid Property");
      DataType = value;
      break;
    case snNLoci:
      if (value != snInteger) RaiseParseError("Number Expected");
      NoOfLoci = TokenInteger();
      break;
    case snNAlleles:
      if (value != snInteger) RaiseParseError("Number Expected");
      NoOfAlleles = TokenInteger();
      break;
    case snMissing: {
      // Written as one character: a letter, or a sign such as "?" or "*".
      const std::string text = TokenString();
      if (value == snSymbol && text.size() > 1) RaiseParseError("Invalid String");
      // A digit arrives as snInteger and is refused, so the missing symbol cannot be mistaken for
      // a frequency. The end of the input and the ";" that closes the statement arrive as
      // snJustChar too, hence the two exclusions.
      const bool usable = (value == snSymbol && text.size() == 1) ||
                          (value == snJustChar && JustChar != '\0' && JustChar != ';');
      if (!usable) RaiseParseError("String Expected");
      MissingSymbol = text[0];
      break;
    }
    case snLocusName:
      if (value != snString && value != snSymbol) RaiseParseError("Invalid Property");
      if (CurrentLocus) CurrentLocus->Name = TokenString();
      break;
    default:
      break;
  }
}

bool TLexAlleleFreq::ReadData() {
  Names = std::make_unique<TStringList>();
  FNameKeys.clear();
  FLocusNames.clear();
  PopulationFrequencies = std::make_unique<TPopulationFrequencies>();
  Loci.clear();
  while (true) {
    // The header can leave either "#" or the word after it as the current token, while the
    // population lines of the previous locus leave "Command" itself.
    if (TokenSymbolIs("#")) NextToken();
    if (!TokenSymbolIs("Command"))
      RaiseParseError(
          "Need a #Command statement in file with LocusName and NAlleles information. See manual.");
    ReadCommand();
    ReadAlleleNames();
    if (DataType == snGenotypeFreq)
      ReadPopulationLines(true);
    else if (DataType == snMicrosatellites || DataType == snAlleleFreq)
      ReadPopulationLines(false);
    if (AtEndOfInput()) break;
  }
  // A file that holds fewer loci than it declares was cut short.
  if (NoOfLoci > 0 && static_cast<int32_t>(Loci.size()) < NoOfLoci)
    RaiseParseError(Format("Expecting %d loci, but found %d loci.  The file may be incomplete.", NoOfLoci,
                           static_cast<int32_t>(Loci.size())));
  if (NoOfLoci <= 0) NoOfLoci = static_cast<int32_t>(Loci.size());
  return true;
}

void TLexAlleleFreq::ReadCommand() {
  // Reset for each locus, so that a command without a number of alleles fails below instead of
  // inheriting the previous locus's number.
  NoOfAlleles = -1;
  Loci.push_back(std::make_unique<TLocusInfo>());
  // The locus must exist before the statement is read, because ApplyAssignment stores the name
  // through this pointer. It stays valid while Loci grows, as the vector holds owning pointers.
  CurrentLocus = Loci.back().get();
  ReadStatement(true);
  if (NoOfAlleles < 1)
    RaiseParseError("Number of alleles is not specified or locus contains less than one allele.");
  if (CurrentLocus->Name.empty()) RaiseParseError("Locus name missing from the Command statment.");
  if (NoOfLoci > 0 && static_cast<int32_t>(Loci.size()) > NoOfLoci)
    RaiseParseError("No. of loci found exceed the number expected.  Change the format statment.");
  // Locus names are compared with their letter case, unlike allele and population names: "Loc1"
  // and "loc1" are two loci.
  if (!FLocusNames.insert(CurrentLocus->Name).second)
    RaiseParseError("Duplicate locus names are not allowed.");
  PopulationFrequencies->emplace_back();
  // Growing the outer vector can move the lists it holds, so the pointer is taken anew after each
  // addition.
  CurrentFrequencies = &PopulationFrequencies->back();
}

void TLexAlleleFreq::ReadAlleleNames() {
  std::unordered_set<std::string> seen;
  for (int32_t i = 0; i < NoOfAlleles; ++i) {
    NextToken();
    if (TokenSymbolIs("#")) RaiseParseError("Not enough allele names found.");
    if (Token != snSymbol && Token != snInteger && Token != snFloat)
      RaiseParseError("Allele name should be a number or a name.");
    std::string name = TokenString();
    CleanTaxonName(name);
    // The comparison uses the cleaned name without letter case, so two spellings that become equal
    // that way are refused as repeats.
    if (!seen.insert(LowerCase(name)).second)
      RaiseParseError("Duplicate allele names are not allowed for a given locus");
    CurrentLocus->AddAllele(name);
  }
  // A surplus allele name fails here. The "#" itself opens the first population line, so
  // TakePopulationName goes on with the name behind it.
  NextToken();
  ExpectSymbol("#");
}

// On success counter is one past the index of the name in Names. On false the current token is
// "Command" or the end of the input, which is what ReadData tests next.
bool TLexAlleleFreq::TakePopulationName(int32_t& counter) {
  NextToken();
  // A line that ends with "#" before the "#" of the next command.
  if (TokenSymbolIs("#")) NextToken();
  if (AtEndOfInput()) return false;  // a "#" before the end of the file
  if (Token != snSymbol) RaiseParseError("Symbol Expected");
  if (TokenSymbolIs("Command")) return false;
  std::string name = TokenString();
  CleanTaxonName(name);
  // The first locus's names are distinct (letter case aside), so a later locus keeps their order exactly
  // when its counter-th name is the counter-th of the first.
  if (PopulationCount > 0) {
    // If the first locus listed A, B, C, a later one that lists A, C fails at C, because index 1
    // holds B.
    if (counter >= Names->Count() || !SameText((*Names)[counter], name))
      RaiseParseError("Populations are not written in the same order.");
  } else {
    if (!FNameKeys.insert(LowerCase(name)).second)
      RaiseParseError("Duplicate population names are not allowed");
    Names->Add(name);
  }
  ++counter;
  if (PopulationCount > 0 && PopulationCount < counter)
    RaiseParseError("No of populations found is greater than that expected.");
  return true;
}

double TLexAlleleFreq::TakeValue() {
  if (Token == snInteger || Token == snFloat) return TokenFloat();
  if (AtEndOfInput()) RaiseParseError("Premature end of file.");
  // Being negative, the -1 is passed over by the sign tests of the summing and scaling in
  // ReadPopulationLines.
  if (TokenString() == std::string(1, MissingSymbol)) return -1.0;
  RaiseParseError("Number Expected");
}

void TLexAlleleFreq::ConfirmSum(const char* what, const std::string& population, double sum) {
  const TReadQuestion question{"Confirm", std::string(what) + CurrentLocus->Name + " for population " +
                                              population + " do not sum to 1. The sum is " +
                                              FloatToStrF(sum, ffGeneral, 15, 0) +
                                              ". Is it OK to proceed further?"};
  // The full text is the key of the answer, so a second reading must build exactly the same words.
  // Locus, population and sum are part of it, which keeps the answer for one line from being
  // applied to another.
  const auto answer = Answers.find(question.Text);
  if (answer == Answers.end()) throw EReadQuestion{question};
  if (!answer->second) RaiseParseError("User aborted operation");
}

void TLexAlleleFreq::ReadPopulationLines(bool genotypes) {
  int32_t counter = 0;
  while (TakePopulationName(counter)) {
    const std::string population = (*Names)[counter - 1];
    NChr = -1.0;
    NextToken();  // the label ("NChr"), whatever its text
    if (!genotypes) {
      NextToken();
      ExpectSymbol("=");
    } else {
      // Genotype lines may give the number of chromosomes as allele lines do, or leave it out.
      NextToken();
      // Without "=" this token is already the first genotype value, so it is handed back for
      // readValue. The set flag also tells the next test that no number of chromosomes follows,
      // and NChr stays -1.
      if (!TokenSymbolIs("=")) PushedBack = true;
    }
    if (!genotypes || !PushedBack) {
      NextToken();
      if (Token != snInteger && Token != snFloat) RaiseParseError("Number Expected");
      NChr = TokenFloat();
      if (NChr < 0) RaiseParseError("NChr has to be >= 0");
    }
    CurrentFrequencies->push_back(std::make_unique<TLocusPopFreqInfo>());
    TLocusPopFreqInfo& record = *CurrentFrequencies->back();
    record.NChr = NChr;
    double sum = 0;
    const auto readValue = [&](double& slot, bool sumPositiveOnly) {
      NextToken();
      double v = TakeValue();
      // With no chromosomes sampled, the values are still read and checked as tokens but stored as
      // missing.
      if (NChr == 0) v = -1.0;
      if (sumPositiveOnly ? v > 0 : v >= 0) sum += v;
      slot = v;
    };
    if (!genotypes) {
      record.AllocFreqs(NoOfAlleles, -1.0);
      for (double& v : record.Freqs) readValue(v, false);
      if (NChr > 0) {
        // Values that add up to NChr are counts: 5 and 15 with NChr = 20 become 0.25 and 0.75.
        // With NChr = 1 a sum of 1 needs no scaling.
        if (sum == NChr && NChr > 1) {
          for (double& v : record.Freqs)
            if (v > 0) v /= NChr;
        } else if (std::fabs(sum - 1.0) > 1e-10) {
          ConfirmSum("Allele frequencies for Locus ", population, sum);
        }
      }
    } else {
      record.AllocGenotypeFreqs(NoOfAlleles, -1.0);
      for (auto& row : record.GenotypeFreqs)
        for (double& v : row) readValue(v, true);
      // This lets through an NChr of -1, meaning not given, because genotype values are scaled by
      // their own sum and not by NChr.
      if (NChr != 0) {
        // A sum above 1.001 marks counts: 2, 3 and 5 become 0.2, 0.3 and 0.5. The question below
        // is therefore left for sums that are too low, such as 0.9, while 0.9995 is accepted as it
        // is.
        if (sum > 1.001) {
          for (auto& row : record.GenotypeFreqs)
            for (double& v : row)
              if (v > 0) v /= sum;
        } else if (std::fabs(sum - 1.0) > 0.0010000001) {
          ConfirmSum("Genotype frequencies for Locus ", population, sum);
        }
      }
    }
    NextToken();
    // The last line may end with the file instead of "#". The end token stays current, and
    // ReadData stops its loop on it.
    if (Token == snJustChar) {
      if (JustChar != '\0') RaiseParseError("Error reading data file.");
      break;
    }
    ExpectSymbol("#");
  }
  // PopulationCount stays 0 through the first locus, which makes TakePopulationName collect names
  // instead of comparing them. For later loci this catches a list that ends too early.
  if (PopulationCount <= 0)
    PopulationCount = counter;
  else if (counter != PopulationCount)
    RaiseParseError("Expecting " + IntToStr(PopulationCount) + " populations, but found " +
                    IntToStr(counter) + " populations.  Please check data file.");
}

std::vector<std::unique_ptr<TLocusInfo>> TLexAlleleFreq::TakeLoci() {
  // The locus leaves with the caller, so the reader must not keep a pointer to it.
  CurrentLocus = nullptr;
  return std::move(Loci);
}

std::unique_ptr<TPopulationFrequencies> TLexAlleleFreq::TakePopulationFrequencies() {
  CurrentFrequencies = nullptr;
  return std::move(PopulationFrequencies);
}

std::unique_ptr<TLexAlleleFreq> ReadAlleleFreqAsking(const std::function<void(TLexAlleleFreq&)>& read) {
  std::unique_ptr<TLexAlleleFreq> done =
      ReadWithReaderAsking<TLexAlleleFreq>([] { return std::make_unique<TLexAlleleFreq>(); }, read);
  // A null result becomes an error here, so the caller can use the returned reader without testing
  // it.
  if (!done) throw EKestError("The allele frequency file asked the same question twice.");
  return done;
}

}  // namespace kest
