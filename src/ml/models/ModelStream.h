#pragma once
// Little-endian packed blocks of the engine's records inside session files: 32- and 64-bit integers, bytes,
// doubles, 10-byte extended reals and length-prefixed strings. The reader knows how many bytes remain, so
// that counts can be checked before anything is sized from them; a short read raises EKestError.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/KestConsts.h"

namespace kest {

class TModelStreamWriter {
 public:
  explicit TModelStreamWriter(std::ostream& out) : FOut(out) {}
  void WriteInt32(int32_t v);
  void WriteInt64(int64_t v);
  void WriteByte(uint8_t v);
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteDouble(double v);
  void WriteExtended(Extended v);
  // Signed 32-bit byte count, then the bytes.
  void WriteString(const std::string& s);

 private:
  void Put(const uint8_t* bytes, size_t n);
  std::ostream& FOut;
};

class TModelStreamReader {
 public:
  explicit TModelStreamReader(std::istream& in);
  // Bytes left in the stream; -1 when the stream cannot tell.
  int64_t Remaining() const;
  // True when n more bytes can be read (always when the stream cannot tell).
  bool Has(int64_t n) const;

  int32_t ReadInt32();
  int64_t ReadInt64();
  uint8_t ReadByte();
  bool ReadBool() { return ReadByte() != 0; }
  double ReadDouble();
  // A 10-byte extended when Extended80 is set, else an 8-byte double.
  Extended ReadReal(bool Extended80);
  // A length-prefixed string; a length of 0 or below reads no text and returns false, leaving Value alone.
  bool ReadString(std::string& Value);

 private:
  void Get(uint8_t* bytes, size_t n);
  std::istream& FIn;
  int64_t FEnd = -1;
};

}  // namespace kest
