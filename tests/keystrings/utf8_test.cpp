// UTF-8 from single codes and from the host's UTF-16 text.
#include "module/core/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Vireo {
namespace {

// Passes the vector's units and their count, so each case can be written as a brace list; an empty
// list arrives with a count of 0.
std::string FromUtf16(const std::vector<std::uint16_t>& units) {
  return Utf16ToUtf8(units.data(), units.size());
}

TEST(Utf8, EncodesEachLengthClassAtItsEdges) {
  // Each code sits at the edge of a length class: 0x7F and 0x80 are the last one-byte and first
  // two-byte codes, 0x7FF and 0x800 the next boundary, 0xFFFF and 0x10000 the one after, and
  // 0x10FFFF the highest code point. A code beyond that, or a lone surrogate such as 0xDC00,
  // becomes the three-byte replacement character U+FFFD.
  const std::vector<std::pair<char32_t, std::string>> cases = {{0x41, "A"},
                                                               {0x7F, "\x7F"},
                                                               {0x80, "\xC2\x80"},
                                                               {0x7FF, "\xDF\xBF"},
                                                               {0x800, "\xE0\xA0\x80"},
                                                               {0xFFFF, "\xEF\xBF\xBF"},
                                                               {0x10000, "\xF0\x90\x80\x80"},
                                                               {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                                                               {0x110000, "\xEF\xBF\xBD"},
                                                               {0xDC00, "\xEF\xBF\xBD"}};
  for (const auto& [code, bytes] : cases) {
    std::string text;
    AppendUtf8(text, code);
    // The cast makes a failure message show the code as a number.
    EXPECT_EQ(text, bytes) << static_cast<std::uint32_t>(code);
  }
}

TEST(Utf8, JoinsSurrogatePairsAndReplacesLoneHalves) {
  EXPECT_EQ(FromUtf16({0x46, 0x65, 0x68, 0x6C, 0x65, 0x72}), "Fehler");
  // A high half and the low half after it form one code: ((0xD83D - 0xD800) << 10) + (0xDE00 -
  // 0xDC00) + 0x10000 = 0xF400 + 0x200 + 0x10000 = 0x1F600. That code is written as four bytes.
  EXPECT_EQ(FromUtf16({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  // A high half followed by anything but a low half gives one replacement character. The unit
  // after it is still read on its own, so the 'A' is kept.
  EXPECT_EQ(FromUtf16({0xD83D, 0x41}),
            "\xEF\xBF\xBD"
            "A");
  // In the wrong order neither half can pair: the low half comes first, and the high half then
  // meets the end. Each gives its own replacement.
  EXPECT_EQ(FromUtf16({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(FromUtf16({0xD83D}), "\xEF\xBF\xBD");  // a high half at the very end
  EXPECT_EQ(FromUtf16({}), "");
}

TEST(Utf8, MeasuresWellFormedCharactersAndTreatsBrokenOnesAsSingleBytes) {
  // The characters start at offsets 0, 1, 3 and 6, and are one, two, three and four bytes long.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8CharacterLength(text, 0), 1U);
  EXPECT_EQ(Utf8CharacterLength(text, 1), 2U);
  EXPECT_EQ(Utf8CharacterLength(text, 3), 3U);
  EXPECT_EQ(Utf8CharacterLength(text, 6), 4U);
  // A cut-off sequence, a lead without its continuation byte, or a stray continuation byte each
  // count as one byte. Stepping through text by these lengths still moves past a broken character.
  EXPECT_EQ(Utf8CharacterLength("\xE2\x82", 0), 1U);  // cut short
  EXPECT_EQ(Utf8CharacterLength("\xC3"
                                "A",
                                0),
            1U);                                  // no continuation byte
  EXPECT_EQ(Utf8CharacterLength("\x80", 0), 1U);  // a stray continuation byte
}

}  // namespace
}  // namespace Vireo
