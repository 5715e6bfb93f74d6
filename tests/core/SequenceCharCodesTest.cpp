/*
 * Checks the conversions between sequence letters and their numeric codes, and the scans built on
 * them. Two kinds of code appear: an index, which names one residue, and a bit set, which can name
 * several at once. Later tests cover stop symbols and stop codons, informative sites and the
 * recoding of letters into groups. Most scans take a pointer and a length, so the length and not
 * the terminator decides where they end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/SequenceCharCodes.h"
#include "data/D_Sequences.h"

namespace kest {

TEST(SequenceCharCodes, LetterTests) {
  for (const char* s = "ACDEFGHIKLMNPQRSTVWYacdefghiklmnpqrstvwy"; *s; ++s)
    EXPECT_TRUE(IsAminoAcidChar(*s)) << *s;
  for (const char* s = "BJOUXZbjouxz*-?.0 "; *s; ++s) EXPECT_FALSE(IsAminoAcidChar(*s)) << *s;
  // The loops above end at the terminator and can't test it themselves.
  EXPECT_FALSE(IsAminoAcidChar('\0'));
  for (const char* s = "ACGTUacgtu"; *s; ++s) EXPECT_TRUE(IsNucleotideChar(*s)) << *s;
  for (const char* s = "NRYnry-?."; *s; ++s) EXPECT_FALSE(IsNucleotideChar(*s)) << *s;
  for (const char* s = "*+-09AZaz_"; *s; ++s) EXPECT_TRUE(IsValidSiteLabelChar(*s)) << *s;
  for (const char* s = " .?#/"; *s; ++s) EXPECT_FALSE(IsValidSiteLabelChar(*s)) << *s;
  // Just the four single bits 1, 2, 4 and 8 count; 16 is a single bit too but stands for no base.
  for (uint32_t b = 0; b < 20; ++b) EXPECT_EQ(IsSingleBaseBits(b), b == 1 || b == 2 || b == 4 || b == 8) << b;
}

TEST(SequenceCharCodes, IndexCodes) {
  const struct {
    char c;
    int32_t nuc;
  } nucs[] = {{'A', 0}, {'a', 0}, {'T', 1}, {'U', 1}, {'u', 1},
              {'C', 2}, {'G', 3}, {'g', 3}, {'-', 4}, {'N', 4}};
  // U shares index 1 with T, and whatever is not a base gets 4.
  for (const auto& t : nucs) EXPECT_EQ(NucCharToBits(t.c), t.nuc) << t.c;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(AminoCharToBits(kAminoOrder[i]), i);
    // Adding 32 turns an ASCII capital into its small letter.
    EXPECT_EQ(AminoCharToBits(static_cast<char>(kAminoOrder[i] + 32)), i);
    EXPECT_EQ(AminoIndexToChar(i), kAminoOrder[i]);
  }
  EXPECT_EQ(AminoCharToBits('X'), 20);
  EXPECT_EQ(AminoCharToBits('B'), 20);
  EXPECT_EQ(AminoCharToBits('\0'), 20);
  EXPECT_EQ(AminoIndexToChar(20), 'X');
  EXPECT_EQ(AminoIndexToChar(21), '?');
  EXPECT_EQ(AminoIndexToChar(-1), '?');
  // Going back, index 1 gives T and never U, and 4 gives N.
  EXPECT_EQ(std::string({NucIndexToChar(0), NucIndexToChar(1), NucIndexToChar(2), NucIndexToChar(3),
                         NucIndexToChar(4), NucIndexToChar(5), NucIndexToChar(-1)}),
            "ATCGN??");
}

TEST(SequenceCharCodes, NucleotideBitCodesRoundTrip) {
  // Every IUPAC letter converts to its set and back; N is stored as "all bits", which displays as X.
  for (const char* s = "ATWCMYHGRKDSVB"; *s; ++s) {
    const uint8_t bits = IupacCharToNucBits(*s);
    EXPECT_EQ(NucBitsToIupacChar(bits), *s);
    EXPECT_EQ(IupacCharToNucBits(static_cast<char>(*s + 32)), bits);
  }
  EXPECT_EQ(IupacCharToNucBits('U'), 2);
  EXPECT_EQ(IupacCharToNucBits('r'), 9);
  EXPECT_EQ(IupacCharToNucBits('-'), 255);
  EXPECT_EQ(IupacCharToNucBits('n'), 255);
  EXPECT_EQ(NucBitsToIupacChar(15), 'N');
  EXPECT_EQ(NucBitsToIupacChar(IupacCharToNucBits('N')), 'X');
  EXPECT_EQ(NucBitsToIupacChar(0), '?');
  EXPECT_EQ(NucBitsToIupacChar(16), '?');
  // 9 is 1 + 8, the bits of A and G; letters are listed from the lowest bit up.
  EXPECT_EQ(NucBitsToString(9), "AG");
  EXPECT_EQ(NucBitsToString(15), "ATCG");
  EXPECT_EQ(NucBitsToString(6), "TC");
  EXPECT_EQ(NucBitsToString(255), "?");
  EXPECT_EQ(NucBitsToString(300), "?");
}

TEST(SequenceCharCodes, AminoAcidBitCodes) {
  for (int i = 0; i < 20; ++i) {
    const uint32_t bits = AminoCharToResidueBits(kAminoOrder[i]);
    // The bit position equals the letter's index in kAminoOrder.
    EXPECT_EQ(bits, 1u << i);
    EXPECT_EQ(AminoBitsToChar(bits), kAminoOrder[i]);
  }
  // 0x804 sets bits 2 and 11, which are D and N, as the string form below confirms.
  EXPECT_EQ(AminoCharToResidueBits('B'), 0x804u);
  EXPECT_EQ(AminoCharToResidueBits('z'), 0x2008u);
  EXPECT_EQ(AminoCharToResidueBits('X'), 0x0FFFFFFFu);
  EXPECT_EQ(AminoCharToResidueBits('-'), 0x0FFFFFFFu);
  EXPECT_EQ(AminoBitsToChar(0x804), 'B');
  EXPECT_EQ(AminoBitsToChar(0x2008), 'Z');
  EXPECT_EQ(AminoBitsToChar(0xFFFFF), 'X');
  // The letter X is stored with 28 bits set, while the set that displays as X has just the twenty
  // residue bits. X therefore does not survive the round trip.
  EXPECT_EQ(AminoBitsToChar(AminoCharToResidueBits('X')), '?');
  EXPECT_EQ(AminoBitsToChar(0), '?');
  // Bits 0 and 1 together form a set of two residues that has no letter of its own.
  EXPECT_EQ(AminoBitsToChar(3), '?');
  EXPECT_EQ(AminoBitsToString(0x804), "DN");
  EXPECT_EQ(AminoBitsToString(0xFFFFF), kAminoOrder);
  EXPECT_EQ(AminoBitsToString(0x0FFFFFFF), "?");
}

TEST(SequenceCharCodes, ThreeLetterCodesAndColours) {
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  const char* names[] = {"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile",
                         "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};
  for (std::size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(AminoAcidThreeLetterCode(letters[i]), names[i]);
  // Small letters are not folded here, unlike in the colour lookup below.
  EXPECT_EQ(AminoAcidThreeLetterCode('a'), "***");
  EXPECT_EQ(AminoAcidThreeLetterCode('X'), "***");
  EXPECT_EQ(ResidueHighlightColor('a'), 0x00FFFFu);
  EXPECT_EQ(ResidueHighlightColor('C'), 0x008080u);
  EXPECT_EQ(ResidueHighlightColor('e'), 0x0000FFu);
  EXPECT_EQ(ResidueHighlightColor('G'), 0xFF00FFu);
  EXPECT_EQ(ResidueHighlightColor('H'), 0x808000u);
  EXPECT_EQ(ResidueHighlightColor('P'), 0xFF0000u);
  EXPECT_EQ(ResidueHighlightColor('U'), 0x008000u);
  EXPECT_EQ(ResidueHighlightColor('Y'), 0x00FF00u);
  EXPECT_EQ(ResidueHighlightColor('-'), 0xFFFFFFu);
}

TEST(SequenceCharCodes, RunsOfLetters) {
  const char* dna = "ACGTN-u?";
  // N, "-" and "?" are the three invalid ones; the small u is valid.
  EXPECT_EQ(CountInvalidNucChars(dna, 8), 3);
  EXPECT_EQ(CountInvalidAminoChars("MKB*X", 5), 3);
  // A, C and x count: any letter will do here, even one that is no amino acid.
  EXPECT_EQ(CountResidueChars("AC-.?09x", 8), 3);
  char text[] = "MK*L*";
  EXPECT_TRUE(HasStopChar(text, 5));
  // The first stop is at index 2, just outside a length of 2.
  EXPECT_FALSE(HasStopChar(text, 2));
  EXPECT_TRUE(ReplaceStopChars(text, 5));
  EXPECT_STREQ(text, "MK?L?");
  // The result tells whether anything was replaced, and by now no stop is left.
  EXPECT_FALSE(ReplaceStopChars(text, 5));

  // The table is indexed by codon number with U, C, A, G as 0 to 3: AUG is 2*16 + 0*4 + 3 = 35 and
  // UAA is 0*16 + 2*4 + 2 = 10.
  const std::string standard = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
  uint8_t codons[] = {35, 10, 200, 14, 0};  // AUG, UAA (stop), a gap codon, UGA (stop), UUU
  EXPECT_TRUE(HasStopCodon(codons, 5, standard));
  EXPECT_FALSE(HasStopCodon(codons, 1, standard));
  EXPECT_TRUE(ReplaceStopCodons(codons, 5, standard));
  EXPECT_EQ(codons[0], 35);
  // A replaced stop gets a code beyond the 64 table entries. Such codes must not be used as an
  // index, and a second pass takes them for gaps and finds nothing to replace.
  EXPECT_GE(codons[1], 64);
  EXPECT_EQ(codons[2], 200);
  EXPECT_GE(codons[3], 64);
  EXPECT_EQ(codons[4], 0);
  EXPECT_FALSE(ReplaceStopCodons(codons, 5, standard));
}

TEST(SequenceCharCodes, InformativeSites) {
  // A site is informative when at least two bases each occur at least twice. Otherwise changes is
  // the number of different bases less one: ACGT gives 4 - 1 = 3, and AA-?N gives 0 because gaps
  // and N are ignored.
  const struct {
    const char* site;
    bool informative;
    int32_t changes;
  } cases[] = {{"AACC", true, 0}, {"AAAAC", false, 1}, {"ACGT", false, 3}, {"AA-?N", false, 0},
               {"aaCC", true, 0}, {"TTUU", true, 0},   {"AACGT", false, 3}};
  for (const auto& c : cases) {
    // Starting at -7 shows that changes is written in both outcomes, as 0 for an informative site.
    int32_t changes = -7;
    EXPECT_EQ(IsInformativeNucSite(c.site, static_cast<int32_t>(std::strlen(c.site)), changes), c.informative)
        << c.site;
    EXPECT_EQ(changes, c.changes) << c.site;
  }
  int32_t changes = -1;
  EXPECT_TRUE(IsInformativeAminoSite("LLKK", 4, changes));
  // X and B are ignored, which leaves two L and a single K: one change, not informative.
  EXPECT_FALSE(IsInformativeAminoSite("LLKXB", 5, changes));
  EXPECT_EQ(changes, 1);
}

TEST(SequenceCharCodes, FirstStopSymbolSkipsTheLastTwoCharacters) {
  TSequenceList list;
  TSequence s;
  s.SeqData = "MKL*";
  list.AddSequence(s, '-', 0);
  int32_t seqNo = 0;
  int32_t site = 0;
  // The stop is the last of four characters and so is not looked at; both outputs are then set to
  // -1.
  EXPECT_FALSE(FindFirstStopSymbol(list, seqNo, site));
  EXPECT_EQ(seqNo, -1);
  EXPECT_EQ(site, -1);
  s.SeqData = "MK*LL";
  list.AddSequence(s, '-', 0);
  s.SeqData = "*KLLL";
  list.AddSequence(s, '-', 0);
  EXPECT_TRUE(FindFirstStopSymbol(list, seqNo, site));
  // Both numbers start at 1, and sequences are searched in list order. The second sequence
  // therefore wins, although the third has a stop at an earlier site.
  EXPECT_EQ(seqNo, 2);
  EXPECT_EQ(site, 3);
}

TEST(SequenceCharCodes, RecodingSchemes) {
  TRecodingTable t;
  // Groups stand in parentheses, split by "|", and each letter becomes the first letter of its
  // group. K is in no group and gets the fill character, while "-" is kept.
  ParseRecodingScheme("Dayhoff (AG|CT)", t, '?');
  EXPECT_EQ(RecodeChar('A', t), 'A');
  EXPECT_EQ(RecodeChar('g', t), 'A');
  EXPECT_EQ(RecodeChar('C', t), 'C');
  EXPECT_EQ(RecodeChar('T', t), 'C');
  EXPECT_EQ(RecodeChar('K', t), '?');
  EXPECT_EQ(RecodeChar('-', t), '-');

  // Without a closing ")" the last group still counts.
  ParseRecodingScheme("(AST|DE", t, '#');
  EXPECT_EQ(std::string({RecodeChar('A', t), RecodeChar('S', t), RecodeChar('T', t), RecodeChar('D', t),
                         RecodeChar('E', t), RecodeChar('F', t)}),
            "AAADD#");

  // A letter already placed keeps its first group; text after ")" is not read.
  ParseRecodingScheme("(ab|BC|d)(EF)", t, '.');
  EXPECT_EQ(RecodeChar('B', t), 'A');
  // C still takes the name of its group, B, although B itself was already placed under A.
  EXPECT_EQ(RecodeChar('C', t), 'B');
  EXPECT_EQ(RecodeChar('D', t), 'D');
  EXPECT_EQ(RecodeChar('E', t), '.');

  // With no "(" there are no groups, so the letter gets the fill character.
  ParseRecodingScheme("no groups", t, '.');
  EXPECT_EQ(RecodeChar('A', t), '.');
}

}  // namespace kest
