/*
 * Loads sequencing traces in SCF 3 or ABIF form into four curves, called bases, peak positions and
 * clips, and writes them back as SCF. LoadFromBytes picks the reader by signature, fills a
 * temporary object and bounds its clips and peaks before replacing the current one, so a failed
 * load changes nothing. ReadAbif sorts its curves into the order A, C, G, T, the order
 * ReverseComplement relies on. SCFBytes is the inverse of ReadScf for two-byte samples.
 */
#include "alignment/trace/TraceData.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "alignment/trace/TraceFormats.h"
#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

char ComplementBase(char base) {
  // The strings pair by position, so they must be edited together. T and U both give A, so a U
  // complemented twice comes back as T. Gaps and other characters end in '?'.
  static constexpr char kFrom[] = "ABCDGHKMNRSTUVWY";
  static constexpr char kTo[] = "TVGHCDMKNYSAABWR";
  const bool lower = std::islower(static_cast<unsigned char>(base)) != 0;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(base)));
  for (int i = 0; i < 16; ++i)
    if (kFrom[i] == up) return lower ? static_cast<char>(std::tolower(kTo[i])) : kTo[i];
  return '?';
}

void TTraceData::SetNoOfBases(int32_t n) {
  NoOfBases = n;
  Bases.resize(static_cast<size_t>(n), 0);
  PeakPos.resize(static_cast<size_t>(n), 0);
}

void TTraceData::SetNoOfPoints(int32_t n) {
  NoOfPoints = n;
  for (TTrace& t : Traces) t.resize(static_cast<size_t>(n), 0);
}

void TTraceData::UpdateMaxValue() {
  MaxValue = 0;
  for (const TTrace& t : Traces)
    for (int16_t v : t) MaxValue = std::max<int32_t>(MaxValue, v);
}

std::string TTraceData::GetSequence() const {
  // LeftClip counts the bases cut on the left; RightClip is the 1-based position of the first base
  // cut on the right. Of ten bases, clips 2 and 9 keep indices 2 to 7, six bases; 0 and 11 keep
  // all ten.
  if (RightClip - LeftClip - 1 <= 0) return {};
  return std::string(Bases.begin() + LeftClip, Bases.begin() + (RightClip - 1));
}

bool TTraceData::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EKestError("Cannot open file " + fileName + ".");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EKestError("Cannot read file " + fileName + ".");
  return LoadFromBytes(bytes, fileName);
}

bool TTraceData::LoadFromBytes(std::string_view bytes, const std::string& fileName) {
  TTraceData t;
  const std::string bare = std::filesystem::path(fileName).stem().string();
  auto kind = [](std::string_view b) {
    if (IsScfVersion3(b)) return 1;
    if (b.size() >= 4 && b.substr(0, 4) == "ABIF") return 2;
    return 0;
  };
  int k = kind(bytes);
  if (k == 0 && bytes.size() > 132) {
    // A second try with the first 128 bytes skipped. The view itself is narrowed, so the readers
    // count their offsets from the new start.
    bytes = bytes.substr(128);
    k = kind(bytes);
  }
  try {
    if (k == 1) {
      t.SampleName = bare;
      t.ReadScf(bytes);
    } else if (k == 2) {
      t.ReadAbif(bytes);
    } else {
      return false;
    }
  } catch (const ETraceFormatError&) {
    // A damaged file gives the same false as an unknown format; other exceptions pass through.
    return false;
  }
  // Clips and peaks come from the file: keep them inside the trace so no later index leaves it.
  if (t.RightClip == 0) t.RightClip = t.NoOfBases + 1;
  // The left clip comes first because it is the lower bound for the right one, and std::clamp
  // needs its bounds in order. Ten bases with clips 12 and 5 end as 10 and 11, an empty sequence.
  t.LeftClip = std::clamp(t.LeftClip, 0, t.NoOfBases);
  t.RightClip = std::clamp(t.RightClip, t.LeftClip + 1, t.NoOfBases + 1);
  for (int32_t& p : t.PeakPos) p = std::clamp(p, 0, std::max(0, t.NoOfPoints - 1));
  t.UpdateMaxValue();
  t.FileName = fileName;
  *this = std::move(t);
  return true;
}

void TTraceData::ReadScf(std::string_view b) {
  const TScfHeader h = ReadScfHeader(b);
  SetNoOfPoints(h.Samples);
  SetNoOfBases(h.Bases);
  LeftClip = h.LeftClip;
  RightClip = h.RightClip;
  for (int c = 0; c < 4; ++c) {
    TTrace& tr = Traces[c];
    // The channels lie one after another. The 64-bit product keeps large sample counts from
    // overflowing.
    const int64_t start = h.SamplesOffset + int64_t{c} * h.Samples * h.SampleSize;
    for (int32_t i = 0; i < h.Samples; ++i) {
      if (h.SampleSize == 2)
        tr[i] = static_cast<int16_t>(ReadBE16(b, start + 2 * int64_t{i}));
      else
        tr[i] = static_cast<unsigned char>(b[static_cast<size_t>(start + i)]);
    }
    // Samples are stored as differences of differences, so two running sums bring them back: 10,
    // -8, 1 becomes 10, 2, 3 and then 10, 12, 15. Unsigned arithmetic wraps as the writer's does,
    // at 65536 or, through the mask, at 256 for one-byte samples.
    for (int pass = 0; pass < 2; ++pass) {
      uint16_t prev = 0;
      for (int32_t i = 0; i < h.Samples; ++i) {
        uint16_t v = static_cast<uint16_t>(static_cast<uint16_t>(tr[i]) + prev);
        if (h.SampleSize != 2) v &= 0xff;
        tr[i] = static_cast<int16_t>(v);
        prev = v;
      }
    }
  }
  for (int32_t i = 0; i < h.Bases; ++i) {
    PeakPos[i] = static_cast<int32_t>(ReadBE32(b, h.BasesOffset + 4 * int64_t{i}));
    // The letters follow eight bytes per base, of which only the first four, the peak position,
    // are read.
    Bases[i] = b[static_cast<size_t>(h.BasesOffset + 8 * int64_t{h.Bases} + i)];
  }
}

void TTraceData::ReadAbif(std::string_view b) {
  const std::vector<TAbifEntry> dir = ReadAbifDirectory(b);
  int channelOf[4] = {-1, -1, -1, -1};  // DATA 9..12
  bool haveOrder = false;
  // The base order is read in a pass of its own, since a DATA entry may precede it in the
  // directory. The order "GATC" gives 2, 0, 3, 1, so DATA 9 goes to the G curve.
  for (const TAbifEntry& e : dir) {
    if (e.Name != "FWO_" || e.DataSize < 4) continue;
    const std::string_view order = AbifData(b, e);
    for (int k = 0; k < 4; ++k) {
      switch (std::toupper(static_cast<unsigned char>(order[k]))) {
        case 'A':
          channelOf[k] = 0;
          break;
        case 'C':
          channelOf[k] = 1;
          break;
        case 'G':
          channelOf[k] = 2;
          break;
        case 'T':
        case 'U':
          channelOf[k] = 3;
          break;
        default:
          channelOf[k] = -1;
      }
    }
    haveOrder = true;
  }
  // Without a usable base order the curves cannot be told apart.
  if (!haveOrder || std::count(std::begin(channelOf), std::end(channelOf), -1) > 0)
    throw ETraceFormatError("no base order in ABIF file");
  for (const TAbifEntry& e : dir) {
    if (e.Name == "SMPL") {
      const std::string_view d = AbifData(b, e);
      if (d.empty()) continue;
      const size_t len = static_cast<unsigned char>(d[0]);
      // The first byte is the length of the name, so the data must hold one byte more than it
      // says.
      if (len + 1 > d.size()) throw ETraceFormatError("sample name past its data");
      SampleName += std::string(d.substr(1, len));
    } else if (e.Name == "PBAS" && e.Number == 1) {
      if (e.NoOfElements > e.DataSize) throw ETraceFormatError("bases past their data");
      const std::string_view d = AbifData(b, e);
      SetNoOfBases(e.NoOfElements);
      std::copy(d.begin(), d.begin() + e.NoOfElements, Bases.begin());
    } else if (e.Name == "PLOC" && e.Number == 1) {
      if (int64_t{2} * e.NoOfElements > e.DataSize) throw ETraceFormatError("peaks past their data");
      SetNoOfBases(e.NoOfElements);
      for (int32_t i = 0; i < e.NoOfElements; ++i)
        PeakPos[i] = static_cast<int16_t>(ReadBE16(b, e.DataStart + 2 * int64_t{i}));
    } else if (e.Name == "DATA" && e.Number >= 9 && e.Number <= 12) {
      // Two bytes per sample, multiplied in 64 bits so that a huge count cannot wrap and pass the
      // check.
      if (int64_t{2} * e.NoOfElements > e.DataSize) throw ETraceFormatError("samples past their data");
      SetNoOfPoints(e.NoOfElements);
      // The check before this loop has ruled out -1, so the index is within the four curves.
      TTrace& tr = Traces[channelOf[e.Number - 9]];
      for (int32_t i = 0; i < e.NoOfElements; ++i)
        tr[i] = static_cast<int16_t>(ReadBE16(b, e.DataStart + 2 * int64_t{i}));
    }
  }
  LeftClip = 0;
  // LoadFromBytes turns a right clip of 0 into the number of bases plus one, so the whole read is
  // kept.
  RightClip = 0;
}

namespace {

void PutBE32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

}  // namespace

std::string TTraceData::SCFBytes() const {
  std::string out;
  out.reserve(128 + 8 * static_cast<size_t>(NoOfPoints) + 12 * static_cast<size_t>(NoOfBases));
  out += ".scf";
  // Each point takes eight bytes, two for each of four curves, and each base twelve. With 1000
  // points and 50 bases the bases start at 8128 and end at 8728.
  const uint32_t basesOffset = 128 + 8 * static_cast<uint32_t>(NoOfPoints);
  for (uint32_t v : {static_cast<uint32_t>(NoOfPoints), 128u, static_cast<uint32_t>(NoOfBases),
                     static_cast<uint32_t>(LeftClip), static_cast<uint32_t>(RightClip), basesOffset, 0u,
                     basesOffset + 12 * static_cast<uint32_t>(NoOfBases)})
    PutBE32(out, v);
  out += "3.00";
  for (uint32_t v : {2u, 4u, 0u, 0u}) PutBE32(out, v);
  // Fills the header up to the 128 bytes on which the offsets above are built.
  out.append(72, '\0');
  for (const TTrace& channel : Traces) {
    std::vector<uint16_t> d(channel.begin(), channel.end());
    for (int pass = 0; pass < 2; ++pass) {
      uint16_t before = 0;
      for (uint16_t& v : d) {
        // The next difference needs the value before this step overwrote it. For 10, 12, 15 the
        // passes give 10, 2, 3 and then 10, -8, 1.
        const uint16_t old = v;
        v = static_cast<uint16_t>(v - before);
        before = old;
      }
    }
    for (uint16_t v : d) {
      out.push_back(static_cast<char>(v >> 8));
      out.push_back(static_cast<char>(v));
    }
  }
  for (int32_t p : PeakPos) PutBE32(out, static_cast<uint32_t>(p));
  out.append(4 * static_cast<size_t>(NoOfBases), '\0');
  out.append(Bases.begin(), Bases.end());
  out.append(3 * static_cast<size_t>(NoOfBases), '\0');
  return out;
}

void TTraceData::SaveToSCF(const std::string& fileName) {
  WriteFileAtomically(fileName, SCFBytes());
  // Set after the write, so an exception there leaves the old name in place.
  FileName = fileName;
}

void TTraceData::ReverseComplement() {
  const int32_t N = NoOfPoints, n = NoOfBases;
  // Copies are needed because each step reads the mirrored position, which an in-place loop would
  // already have overwritten.
  std::array<TTrace, 4> old = Traces;
  for (int32_t i = 0; i < N; ++i) {
    Traces[0][i] = old[3][N - 1 - i];
    Traces[3][i] = old[0][N - 1 - i];
    Traces[1][i] = old[2][N - 1 - i];
    Traces[2][i] = old[1][N - 1 - i];
  }
  std::vector<char> oldBases = Bases;
  std::vector<int32_t> oldPeaks = PeakPos;
  for (int32_t i = 0; i < n; ++i) {
    Bases[i] = ComplementBase(oldBases[n - 1 - i]);
    // Peaks are mirrored along with the curves: among 1000 points, a peak at 120 moves to 879.
    PeakPos[i] = N - 1 - oldPeaks[n - 1 - i];
  }
  const int32_t oldLeft = LeftClip;
  // The clips change sides. With ten bases, 3 and 9 become 2 and 8, which still keeps the same
  // five bases; a second call restores 3 and 9.
  LeftClip = n - RightClip + 1;
  RightClip = n - oldLeft + 1;
}

}  // namespace kest
