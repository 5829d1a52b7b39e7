// Making and checking the access token.
#include "app/review/access_token.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Tool {

// Reads 16 random bytes and writes each as two lowercase hex digits, high half first, so the token
// is always 32 characters long. For example, byte 0xA3 gives "a3".
std::string NewAccessToken() {
  std::array<unsigned char, 16> bytes{};
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    throw std::runtime_error("cannot read /dev/urandom for the access token");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool SameToken(const std::string& given, const std::string& expected) {
  // An empty expected token matches nothing, not even an empty given one.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Differences are OR-ed together rather than returning at the first mismatch, so every byte is
    // always compared.
    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return diff == 0;
}

}  // namespace Tool
