// Resolution of key strings through a translator and the default text, and
// the filling of placeholders, as rows.
#include "module/core/localize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Vireo {
namespace {

// What the host's translation answers: nothing offered, "unknown", or a text.
struct Host {
  bool offered = false;
  std::optional<std::string> answer;
};

TEST(Localize, ResolvesKeyStringsAndLeavesOtherTextsAlone) {
  const Host none, unknown{true, std::nullopt}, knows{true, "Fehler^n\\t"};
  const struct {
    std::string text;
    Host host;
    std::string resolved;
    const char* cachedKey;  // the key now in the cache, or null for none
  } rows[] = {
      {"$$$/Vireo/Reporter/Title=Error", none, "Error", "/Vireo/Reporter/Title"},
      {"$$$/Vireo/Reporter/Title=Error", unknown, "Error", "/Vireo/Reporter/Title"},
      // The host's text as returned, not unescaped.
      {"$$$/Vireo/Reporter/Title=Error", knows, "Fehler^n\\t", "/Vireo/Reporter/Title"},
      {"$$$/Vireo/NoDefault", none, "", "/Vireo/NoDefault"},
      // The key ends at the first '=': later ones belong to the default text.
      {"$$$/Vireo/Sum=a=b", none, "a=b", "/Vireo/Sum"},
      {"$$$/Vireo/Two/Lines=first^nsecond", none, "first\nsecond", "/Vireo/Two/Lines"},
      {"$$$/Vireo/ZoomPanel/Percent=50^+0025", none, "50%", "/Vireo/ZoomPanel/Percent"},
      // Placeholders stay for the caller to fill.
      {"$$$/V/Range=Between ^0 and ^1 is^rrequired.", none, "Between ^0 and ^1 is\rrequired.",
       "/V/Range"},
      // An empty key resolves to nothing without asking anyone.
      {"$$$=Default", knows, "", nullptr},
      {"$$$", knows, "", nullptr},
      // No key string: untouched, not even unescaped, and nobody asked.
      {"$$/Vireo/Reporter/Title=Error", knows, "$$/Vireo/Reporter/Title=Error", nullptr},
      {"$$", knows, "$$", nullptr},
      {"", knows, "", nullptr},
      {"Error ^n", knows, "Error ^n", nullptr},
  };
  for (const auto& row : rows) {
    CStringTable cache;
    std::vector<std::string> asked;
    KeyStringTranslator translate;
    if (row.host.offered) {
      translate = [&asked, &row](std::string& text) {
        asked.push_back(text);
        if (row.host.answer) text = *row.host.answer;
        return row.host.answer.has_value();
      };
    }
    // Twice: the second time from the cache, without asking again.
    for (int pass = 0; pass < 2; ++pass) {
      std::string text = row.text;
      LocalizeString(text, {cache, translate});
      EXPECT_EQ(text, row.resolved) << row.text;
    }
    EXPECT_EQ(cache.Size(), row.cachedKey != nullptr ? 1U : 0U) << row.text;
    if (row.cachedKey != nullptr) {
      ASSERT_NE(cache.Find(row.cachedKey), nullptr) << row.text;
      EXPECT_EQ(*cache.Find(row.cachedKey), row.resolved) << row.text;
    }
    // The host is asked with the whole key string, and only for a key.
    const bool asks = row.host.offered && row.cachedKey != nullptr;
    EXPECT_EQ(asked, asks ? std::vector<std::string>{row.text} : std::vector<std::string>{})
        << row.text;
  }
}

TEST(Localize, FillsTheFirstPlaceholderOfAnIndexWithAResolvedValue) {
  const struct {
    std::string text;
    int index;
    std::string value, filled;
  } rows[] = {
      {"^1 and ^1, ^0", 1, "one", "one and ^1, ^0"},
      {"Ctrl+Shift+^0!", 0, "", "Ctrl+Shift+!"},  // an empty value removes the token
      {"Ctrl+Shift+!", 3, "x", "Ctrl+Shift+!"},   // no token: nothing changes
      {"Between ^0 and ^1", 0, "5", "Between 5 and ^1"},
      // A key-string value is resolved; the text itself is not.
      {"$$$/V/ModSXC=Ctrl+Shift+^0", 0, "$$$/Vireo/Key/Tab=Tab^+0021",
       "$$$/V/ModSXC=Ctrl+Shift+Tab!"},
      {"^0%", 0, "$$$=ignored", "%"},  // a value that resolves to nothing removes the token
  };
  for (const auto& row : rows) {
    CStringTable cache;
    std::string text = row.text;
    ReplacePlaceholder(text, row.index, row.value, {cache, nullptr});
    EXPECT_EQ(text, row.filled) << row.text;
    EXPECT_EQ(cache.Find("/V/ModSXC"), nullptr);
  }
}

}  // namespace
}  // namespace Vireo
