// UTF-8 encoding of single characters and of UTF-16 text from the host.
#include "module/core/utf8.h"

namespace Vireo {
namespace {

bool IsHighSurrogate(std::uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

void AppendUtf8(std::string& text, char32_t code) {
  // Surrogate code points and values beyond 0x10FFFF cannot be encoded, so they are turned into
  // kReplacementCharacter first.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacementCharacter;
  // The branches pick the shortest form by range; for example, 0xE9 is below 0x800, so it takes
  // two bytes, 0xC3 0xA9.
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t count) {
  std::string text;
  // Each unit yields at least one byte, so count is a lower bound on the output size.
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t unit = units[i];
    // A high half followed by a low half joins into one code point; for example, 0xD83D, 0xDE00
    // gives high 0x3D and low 0x200, and 0x10000 + (0xF400 | 0x200) = 0x1F600.
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      const char32_t high = unit - 0xD800U;
      const char32_t low = units[i + 1] - 0xDC00U;
      AppendUtf8(text, 0x10000 + ((high << 10) | low));
      ++i;
    } else {
      AppendUtf8(text, unit);  // a lone half becomes the replacement character
    }
  }
  return text;
}

// The length comes from the lead byte's high bits. A length that runs past the end, or that lacks
// continuation bytes, falls back to 1, so the result is always at least one. position must be less
// than text.size().
std::size_t Utf8CharacterLength(const std::string& text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  }
  if (position + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[position + i]))) return 1;
  }
  return length;
}

}  // namespace Vireo
