#pragma once
// The short plain-text report of an unexpected exception: its class and message, the code addresses of
// the stack and the command line the program was started with.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

struct TExceptionTrace {
  uintptr_t RaiseAddress = 0;
  std::vector<uintptr_t> Frames;  // innermost first
};

// C++ exceptions record no stack of their own, so this is the stack on which the handler runs, taken
// while an exception is being handled (the innermost frame stands for the raise address); empty otherwise.
TExceptionTrace CurrentExceptionTrace();
// Two blanks, "$" and the address in at least eight upper-case hexadecimal digits.
std::string AddressText(uintptr_t address);
// Every program argument, its own path first, each followed by a blank, trimmed; not quoted.
std::string CommandLineText();
// The class name without its namespace ("EKestError").
std::string ExceptionClassName(const std::exception& e);
TStringList ExceptionReportLines(const std::exception* e,
                                 const TExceptionTrace& trace = CurrentExceptionTrace());

}  // namespace kest
