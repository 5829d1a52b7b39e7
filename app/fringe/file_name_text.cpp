// Escaping the bytes of file names that are not UTF-8.
#include "app/fringe/file_name_text.h"

#include <cstdint>
#include <stdexcept>

namespace Tool {

namespace {

// Code points above U+10FFFF and the UTF-16 surrogate range cannot appear in valid UTF-8.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kSurrogateFirst = 0xD800;
constexpr uint32_t kSurrogateLast = 0xDFFF;

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t SequenceAt(const std::string& text, size_t i) {
  // The cast to uint8_t keeps a signed char such as 0xC3 from comparing as negative.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0, least = 0;
  // The lead byte gives the length and the smallest code point that length may encode. For
  // example, 0xC3 gives length 2 with its payload bits 0x03.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const bool surrogate = code >= kSurrogateFirst && code <= kSurrogateLast;
  // Overlong forms are rejected: C0 80 decodes to 0, which is below 0x80.
  return code < least || code > kMaxCodePoint || surrogate ? 0 : length;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("bad escape in file name");
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string FileNameText(const std::string& name) {
  // A valid name comes back unchanged, backslashes included, since only escaped names are decoded.
  if (IsValidUtf8(name)) return name;
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t n = SequenceAt(name, i);
    if (n == 0) {
      const auto b = static_cast<uint8_t>(name[i++]);
      // For example, a lone byte 0xFF becomes the four characters \xff.
      out += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
    } else if (name[i] == '\\') {
      // The backslash is doubled so that a literal "\x41" in a name cannot be read back as an
      // escape.
      out += "\\\\";
      ++i;
    } else {
      out.append(name, i, n);
      i += n;
    }
  }
  return out;
}

std::string FileNameFromEscaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 3;
    } else {
      throw std::invalid_argument("bad escape in file name");
    }
  }
  return out;
}

}  // namespace Tool
