// File names in JSON: UTF-8 names unchanged, any other name escaped so that
// its bytes come back exactly and no two names collide.
#include <gtest/gtest.h>

#include <set>

#include "app/fringe/file_name_text.h"

namespace Tool {
namespace {

TEST(FileNameText, ValidNamesStayAndOthersRoundTrip) {
  struct Row {
    std::string name;
    bool valid;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"plain.png", true, "plain.png"},
      {"caf\xc3\xa9 \\ 1.png", true, "caf\xc3\xa9 \\ 1.png"},
      {"\xf0\x9f\x93\xb7.jpg", true, "\xf0\x9f\x93\xb7.jpg"},
      {"scan\xff.png", false, "scan\\xff.png"},
      {"a\\b\xfe", false, "a\\\\b\\xfe"},
      {"\xc3", false, "\\xc3"},                             // a sequence cut short
      {"\xc0\xaf", false, "\\xc0\\xaf"},                    // an overlong slash
      {"\xed\xa0\x80", false, "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
  };
  std::set<std::string> texts;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(IsValidUtf8(row.name), row.valid);
    const std::string text = FileNameText(row.name);
    EXPECT_EQ(text, row.text);
    EXPECT_TRUE(IsValidUtf8(text));
    if (!row.valid) {
      EXPECT_EQ(FileNameFromEscaped(text), row.name);
    }
    EXPECT_TRUE(texts.insert(text).second) << "two names read the same";
  }
  for (const char* bad : {"\\", "\\x4", "\\xzz", "\\q"}) {
    EXPECT_THROW(FileNameFromEscaped(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace Tool
