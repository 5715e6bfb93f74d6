#pragma once
// Engine text is UTF-8 std::string; this is the one way it becomes a QString.
#include <QString>
#include <string>

namespace kest {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace kest
