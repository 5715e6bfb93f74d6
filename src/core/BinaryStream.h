#pragma once
// Little-endian readers and writers of session records: 32- and 64-bit integers, bytes, doubles, 10-byte
// extended reals and length-prefixed strings. The reader knows how many bytes remain, so that every count
// read from a file can be checked before anything is allocated.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace kest {

class TBinaryWriter {
 public:
  explicit TBinaryWriter(std::ostream& out) : FOut(out) {}
  void WriteInt32(int32_t v);
  void WriteInt64(int64_t v);
  void WriteDouble(double v);
  // The 10-byte extended layout of older records.
  void WriteExtended(double v);
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteByte(uint8_t v);
  // A 32-bit byte count, then the bytes.
  void WriteString(const std::string& s);
  void WriteBytes(const void* data, size_t count);

 private:
  std::ostream& FOut;
};

// Raises EKestError for a record that ends early or holds an impossible count. A stream that cannot tell
// its size holds nothing to read.
class TBinaryReader {
 public:
  explicit TBinaryReader(std::istream& in);
  int32_t ReadInt32();
  int64_t ReadInt64();
  double ReadDouble();
  double ReadExtended();
  // A 10-byte extended when extended80 is set, else an 8-byte double.
  double ReadReal(bool extended80) { return extended80 ? ReadExtended() : ReadDouble(); }
  bool ReadBool() { return ReadByte() != 0; }
  uint8_t ReadByte();
  // A string of at most maxLength bytes (a longer or negative count is a damaged record).
  std::string ReadString(int64_t maxLength = INT32_MAX);
  // A string whose count of 0 or below stands for no text: then returns false and leaves value alone.
  bool ReadNonEmptyString(std::string& value);
  void ReadBytes(void* data, size_t count);
  int64_t Remaining() const { return FRemaining; }
  // True when 0 <= count and count bytes remain.
  bool Has(int64_t count) const { return count >= 0 && count <= FRemaining; }
  // Raises unless 0 <= count and count * elementSize bytes remain; `what` names the count in the message.
  void CheckCount(int64_t count, int64_t elementSize, const char* what) const;

 private:
  std::istream& FIn;
  int64_t FRemaining;
};

}  // namespace kest
