/*
 * Feeds all the bytes to OpenSSL's digest interface in one update and spells the result in
 * hexadecimal.
 */
#include "core/Md5.h"

#include <openssl/evp.h>

#include <memory>

#include "core/KestErrors.h"

namespace kest {

std::string Md5Hex(std::string_view bytes) {
  // Frees the context on the throwing path as well.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Evaluation stops at the first failure, so a null context is never used.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
    throw EKestError("Application Error: the MD5 digest could not be computed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3f becomes "3f".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace kest
