#pragma once
// A text that most records leave empty: it takes a pointer's room until it is set. Copies share the text,
// which is never changed in place, so that a million records read from one file hold one copy of its name.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kest {

class TRareText {
 public:
  TRareText() = default;
  TRareText(std::string text);  // NOLINT(google-explicit-constructor): it stands where a std::string stood
  TRareText(const char* text) : TRareText(std::string(text)) {}  // NOLINT(google-explicit-constructor)
  TRareText(const TRareText& other) noexcept;
  TRareText(TRareText&& other) noexcept : FShared(other.FShared) { other.FShared = nullptr; }
  TRareText& operator=(const TRareText& other) noexcept;
  TRareText& operator=(TRareText&& other) noexcept;
  TRareText& operator=(std::string text) { return *this = TRareText(std::move(text)); }
  TRareText& operator=(const char* text) { return *this = TRareText(text); }
  ~TRareText() { Release(); }

  const std::string& str() const { return FShared ? FShared->Text : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return str(); }    // NOLINT(google-explicit-constructor)
  bool empty() const { return FShared == nullptr; }
  std::size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { *this = TRareText(); }
  TRareText& operator+=(std::string_view more) { return *this = std::string(str()).append(more); }

  friend bool operator==(const TRareText& a, const TRareText& b) { return a.str() == b.str(); }
  friend bool operator==(const TRareText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TRareText& a, const char* b) { return a.str() == b; }
  friend std::string operator+(const TRareText& a, std::string_view b) {
    return std::string(a.str()).append(b);
  }
  friend std::string operator+(std::string a, const TRareText& b) { return a.append(b.str()); }
  friend std::string operator+(const char* a, const TRareText& b) { return std::string(a).append(b.str()); }
  friend std::ostream& operator<<(std::ostream& out, const TRareText& t);

 private:
  struct TShared {
    std::atomic<int> Owners{1};
    std::string Text;
  };
  // Most of a record's texts are empty: only a set one costs a call.
  void Release() noexcept {
    if (FShared) ReleaseShared();
  }
  void ReleaseShared() noexcept;
  static const std::string& Empty();
  TShared* FShared = nullptr;
};

}  // namespace kest
