#pragma once
// Little-endian reading and writing of the option packs' session records. The reader checks every read
// against the bytes that remain, so a damaged record fails instead of allocating or reading past its end.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace kest {

class TPackRecordReader {
 public:
  explicit TPackRecordReader(std::istream& in);
  int32_t ReadInt32();
  uint8_t ReadByte();
  bool ReadBool() { return ReadByte() != 0; }
  double ReadDouble();
  // Reads count bytes; a count beyond the bytes that remain fails before anything is allocated.
  std::string ReadBytes(int64_t count);
  // Bytes left in the stream; -1 when the stream cannot tell.
  int64_t Remaining() const;

 private:
  void ReadRaw(char* buf, std::streamsize n);
  std::istream& FIn;
};

class TPackRecordWriter {
 public:
  explicit TPackRecordWriter(std::ostream& out) : FOut(out) {}
  void WriteInt32(int32_t v);
  void WriteByte(uint8_t v);
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteDouble(double v);
  void WriteBytes(const std::string& bytes);

 private:
  void CheckWritten();
  std::ostream& FOut;
};

}  // namespace kest
