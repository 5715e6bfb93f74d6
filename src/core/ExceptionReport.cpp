/*
 * Turns an exception being handled into a list of report lines. ExceptionReportLines joins the
 * class name, message, stack addresses and command line, with the other functions each supplying
 * one piece. The trace has to be taken inside the handler, since it comes back empty once no
 * exception is current.
 */
#include "core/ExceptionReport.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "core/PascalRtl.h"

namespace kest {

TExceptionTrace CurrentExceptionTrace() {
  TExceptionTrace t;
  if (!std::current_exception()) return t;
  void* frames[64];
  const int n = backtrace(frames, 64);
  // Frame 0 is this function.
  for (int i = 1; i < n; ++i) {
    // Frame 1, the caller, becomes RaiseAddress; with all 64 slots filled, the remaining 62 go to
    // Frames.
    const auto a = reinterpret_cast<uintptr_t>(frames[i]);
    if (i == 1)
      t.RaiseAddress = a;
    else
      t.Frames.push_back(a);
  }
  return t;
}

std::string AddressText(uintptr_t address) {
  char buf[32];
  // 0x4A10 gives "  $00004A10"; longer addresses widen the text, and 16 digits still fit the
  // buffer.
  std::snprintf(buf, sizeof buf, "  $%08llX", static_cast<unsigned long long>(address));
  return buf;
}

std::string CommandLineText() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t start = 0;
  while (start < raw.size()) {
    // The kernel ends each argument with a zero byte, so the text is split there.
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    line += raw.substr(start, end - start) + " ";
    start = end + 1;
  }
  return Trim(line);
}

std::string ExceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free; if demangling fails, the mangled
  // name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

TStringList ExceptionReportLines(const std::exception* e, const TExceptionTrace& trace) {
  std::string text = "Program exception! \r\nStacktrace:\r\n\r\n";
  if (e != nullptr)
    text += "Exception class: " + ExceptionClassName(*e) + "\r\nMessage: " + std::string(e->what()) + "\r\n";
  text += AddressText(trace.RaiseAddress);
  for (uintptr_t f : trace.Frames) text += "\r\n" + AddressText(f);
  TStringList list;
  list.SetText(text);
  list.Add(Format("command line: %s", CommandLineText()));
  return list;
}

}  // namespace kest
