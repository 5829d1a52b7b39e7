// Escape expansion in default texts, as rows of {text -> expanded}: the
// backslash escapes, the whole caret table, character codes after "^+", and
// what passes through untouched. Expected texts are spelled as UTF-8 bytes.
#include "module/core/unescape.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vireo {
namespace {

TEST(UnescapeString, ExpandsEachEscapeAndLeavesEverythingElse) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      // The five backslash escapes.
      {R"(say \"hi\")", "say \"hi\""},
      {R"(a\\b)", "a\\b"},
      {R"(1\n2\r3\t4)", "1\n2\r3\t4"},
      // Unknown backslash escapes and a trailing backslash stay; the character
      // after an unknown escape is spent and starts no escape of its own.
      {R"(C:\x\y)", R"(C:\x\y)"},
      {R"(end\)", R"(end\)"},
      {R"(\^n)", R"(\^n)"},
      {R"(^\n)", R"(^\n)"},
      {R"(\\n)", R"(\n)"},
      // The caret table.
      {"<^!>", "<\xC2\xAC>"},
      {"<^\">", "<\">"},
      {"<^U>", "<\">"},
      {"<^#>", "<\xE2\x8C\x98>"},
      {"<^*>", "<*>"},
      {"<^A>", "<'>"},
      {"<^B>", "<\xE2\x80\xA2>"},
      {"<^C>", "<\xC2\xA9>"},
      {"<^D>", "<\xC2\xB0>"},
      {"<^E>", "<\xC3\xAA>"},
      {"<^F>", "</>"},
      {"<^I>", "<\xE2\x88\x86>"},
      {"<^L>", "<\\>"},
      {"<^l>", "<\\>"},
      {"<^N>", "<\r\n>"},
      {"<^O>", "<Control>"},
      {"<^o>", "<control>"},
      {"<^P>", "<Alt>"},
      {"<^p>", "<alt>"},
      {"<^Q>", "<?>"},
      {"<^R>", "<\xC2\xAE>"},
      {"<^S>", "<\xE2\x88\x91>"},
      {"<^T>", "<\xE2\x84\xA2>"},
      {"<^V>", "<|>"},
      {"<^[>", "<\xE2\x80\x9C>"},
      {"<^]>", "<\xE2\x80\x9D>"},
      {"<^^>", "<^>"},
      {"<^`>", "<`>"},
      {"<^b>", "<\b>"},
      {"<^e>", "<\xC3\xA9>"},
      {"<^n>", "<\n>"},
      {"<^r>", "<\r>"},
      {"<^t>", "<\t>"},
      {"<^{>", "<\xE2\x80\x98>"},
      {"<^}>", "<\xE2\x80\x99>"},
      // Placeholders, unknown carets and a trailing caret stay; "^^" gives a
      // caret that escapes nothing.
      {"between ^0 and ^1", "between ^0 and ^1"},
      {"^z^9^G", "^z^9^G"},
      {"50^", "50^"},
      {"^^0", "^0"},
      {"^^n", "^n"},
      // "^+" and four hex digits: that character; only four digits are read,
      // code 0 gives nothing, a surrogate half the replacement character.
      {"^+0025", "%"},
      {"^+00e9^+00E9", "\xC3\xA9\xC3\xA9"},
      {"^+20AC5",
       "\xE2\x82\xAC"
       "5"},
      {"a^+0000b", "ab"},
      {"^+D800", "\xEF\xBF\xBD"},
      // Short codes use the value so far; non-digits count as 0 and are
      // consumed, an escape or a character of several bytes included.
      {"^+25", "%"},
      {"x^+", "x"},
      {"^+zz41", "A"},
      {"^+4z", "@"},
      {"^+^n41", "A"},
      {"^+\xC3\xA9"
       "041",
       "A"},
      // Other text passes byte for byte.
      {"", ""},
      {"plain text", "plain text"},
      {"\xC3\xA9t\xC3\xA9^n\xE2\x82\xAC", "\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC"},
  };
  for (const auto& [text, expected] : rows) {
    std::string expanded = text;
    UnescapeString(expanded);
    EXPECT_EQ(expanded, expected) << text;
  }
}

}  // namespace
}  // namespace Vireo
