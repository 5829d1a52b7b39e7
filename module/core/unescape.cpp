// Expansion of the backslash and caret escapes in default texts.
#include "module/core/unescape.h"

#include <optional>
#include <string_view>

#include "module/core/utf8.h"

namespace Vireo {
namespace {

// What a caret followed by `key` stands for: a code point, or a plain text when
// codePoint is 0. "^+" (a character code) is handled by the caller.
struct CaretEscape {
  char key;
  char32_t codePoint;
  const char* text;
};

constexpr CaretEscape kCaretEscapes[] = {
    {'!', 0x00AC, ""},                                            // not sign
    {'"', 0, "\""},      {'U', 0, "\""},      {'#', 0x2318, ""},  // command key
    {'*', 0, "*"},       {'A', 0, "'"},       {'B', 0x2022, ""},  // bullet
    {'C', 0x00A9, ""},                                            // copyright
    {'D', 0x00B0, ""},                                            // degree
    {'E', 0x00EA, ""},                                            // e circumflex
    {'F', 0, "/"},       {'I', 0x2206, ""},                       // increment
    {'L', 0, "\\"},      {'l', 0, "\\"},      {'N', 0, "\r\n"},
    {'O', 0, "Control"}, {'o', 0, "control"}, {'P', 0, "Alt"},
    {'p', 0, "alt"},     {'Q', 0, "?"},       {'R', 0x00AE, ""},  // registered
    {'S', 0x2211, ""},                                            // summation
    {'T', 0x2122, ""},                                            // trade mark
    {'V', 0, "|"},       {'[', 0x201C, ""},                       // left double quotation mark
    {']', 0x201D, ""},                                            // right double quotation mark
    {'^', 0, "^"},       {'`', 0, "`"},       {'b', 0, "\b"},
    {'e', 0x00E9, ""},  // e acute
    {'n', 0, "\n"},      {'r', 0, "\r"},      {'t', 0, "\t"},
    {'{', 0x2018, ""},  // left single quotation mark
    {'}', 0x2019, ""},  // right single quotation mark
};

// The text that a caret followed by `c` stands for, when `c` is in the table.
std::optional<std::string> CaretText(char c) {
  for (const CaretEscape& escape : kCaretEscapes) {
    if (escape.key != c) continue;
    if (escape.codePoint == 0) return std::string(escape.text);
    std::string out;
    AppendUtf8(out, escape.codePoint);
    return out;
  }
  return std::nullopt;
}

std::optional<char> BackslashCharacter(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // anything else counts as 0
}

// Reads the up to four characters of a "^+" code starting at `position`,
// advancing past every one of them.
char32_t ReadCharacterCode(const std::string& text, std::size_t& position) {
  char32_t code = 0;
  for (int digits = 0; digits < 4 && position < text.size(); ++digits) {
    const std::size_t length = Utf8CharacterLength(text, position);
    const int value = length == 1 ? HexValue(text[position]) : 0;
    code = code * 16 + static_cast<char32_t>(value);
    position += length;
  }
  return code;
}

// An escape character followed by one it does not know stays as it is, and
// both are done with: the second cannot start an escape of its own.
std::size_t CopyUnknownEscape(const std::string& text, std::size_t position, std::string& out) {
  const std::size_t length = 1 + Utf8CharacterLength(text, position + 1);
  out.append(text, position, length);
  return position + length;
}

}  // namespace

void UnescapeString(std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c != '\\' && c != '^') || i + 1 == text.size()) {
      const std::size_t length = Utf8CharacterLength(text, i);
      out.append(text, i, length);
      i += length;
      continue;
    }
    const char next = text[i + 1];
    if (c == '\\') {
      if (const auto replaced = BackslashCharacter(next)) {
        out.push_back(*replaced);
        i += 2;
      } else {
        i = CopyUnknownEscape(text, i, out);
      }
    } else if (next == '+') {
      i += 2;
      const char32_t code = ReadCharacterCode(text, i);
      if (code != 0) AppendUtf8(out, code);
    } else if (const auto replaced = CaretText(next)) {
      out += *replaced;
      i += 2;
    } else {
      i = CopyUnknownEscape(text, i, out);  // placeholders such as "^0" pass through
    }
  }
  text = std::move(out);
}

}  // namespace Vireo
