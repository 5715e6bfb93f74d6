#pragma once
// MD5 digests as 32 lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace kest {

std::string Md5Hex(std::string_view bytes);

}  // namespace kest
