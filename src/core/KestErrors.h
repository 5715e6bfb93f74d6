#pragma once
// The exceptions that carry failures to the user.
#include <stdexcept>
#include <string>

namespace kest {

// A reported failure; its message is shown to the user as it stands.
class EKestError : public std::runtime_error {
 public:
  explicit EKestError(const std::string& msg, int helpContext = -1)
      : std::runtime_error(msg), FHelpContext(helpContext) {}
  int HelpContext() const { return FHelpContext; }

 private:
  int FHelpContext;
};

// A failed text-to-number or similar conversion.
class EConvertError : public EKestError {
 public:
  using EKestError::EKestError;
};

// A user's stop: handlers treat it as a quiet end.
class EAbort : public EKestError {
 public:
  EAbort() : EKestError(kUserCancelled) {}
  explicit EAbort(const std::string& msg) : EKestError(msg) {}
  static constexpr const char* kUserCancelled = "user cancelled";
};

// True for an abort, or an exception with an empty message (already shown or quietly stopped).
inline bool IsQuietStop(const std::exception& e) {
  return dynamic_cast<const EAbort*>(&e) != nullptr || std::string(e.what()).empty();
}

}  // namespace kest
