// The runner's command line and its results file: what the cross-platform
// comparison rests on.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <tuple>

#include "app/runner/page_set.h"
#include "app/runner/runner_options.h"
#include "standin/error.h"

namespace {

// The options (none after help or an error), the exit code, and what went to stdout and stderr.
std::tuple<std::optional<Runner::Options>, int, std::string, std::string> Parse(
    std::vector<std::string> words) {
  // The words live in the caller's vector until Parse returns, so the char pointers pushed into
  // argv stay valid for the whole call; the program name fills argv[0] as it would for a real
  // process.
  std::string program = "fringe-runner";
  std::vector<char*> argv{program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  std::ostringstream out, err;
  // Starting at -1 means a parser that never sets the code matches no row of the table below.
  int exitCode = -1;
  auto options =
      Runner::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, exitCode);
  return {options, exitCode, out.str(), err.str()};
}

TEST(RunnerOptions, DocumentHostAndPageSetsFromTheCommandLine) {
  // value() throws std::bad_optional_access when parsing fails, which fails the test.
  Runner::Options o =
      std::get<0>(Parse({"--size", "640x480", "--mode", "gray", "--alpha", "--rect", "1,2,300,400",
                         "--budget", "0", "--cancel-at", "5", "--continues", "0", "--bottom-up",
                         "--photo", "320,240,300,200,-12.5"}))
          .value();
  // The tuple compares every field at once: "--mode gray" becomes imageMode 1, and "640x480"
  // splits into width 640 and height 480.
  EXPECT_EQ(std::tuple(o.width, o.height, o.imageMode, o.budget, o.cancelAt, o.continues, o.rect),
            std::tuple(640, 480, int16_t{1}, 0, 5, 0, std::array{1, 2, 300, 400}));
  // The page takes its width from --size (640), not from the photo's 320; the photo's fifth
  // number, -12.5, becomes its angle.
  EXPECT_TRUE(o.bottomUp && o.page.alpha && !o.page.color && o.page.width == 640 &&
              o.page.photo.value().angleDegrees == -12.5);
  EXPECT_FALSE(std::get<0>(Parse({"--blank"})).value().page.photo);
  // A numeric mode is accepted as it stands, even 7.
  EXPECT_EQ(std::get<0>(Parse({"--mode", "7"})).value().imageMode, 7);
  // --sweep takes three words, the page count, the seed and the results file: here 5 pages, seed
  // 7, file "f".
  o = std::get<0>(Parse({"--sweep", "5", "7", "f"})).value();
  EXPECT_EQ(std::tuple(o.mode, o.sweepCount, o.sweepSeed, o.resultsFile),
            std::tuple(Runner::Mode::kSweep, 5, uint64_t{7}, std::string("f")));
  EXPECT_EQ(std::get<0>(Parse({"--compare", "f"})).value().mode, Runner::Mode::kCompare);
}

TEST(RunnerOptions, BadWordsAreNamedAndHelpIsShortOrLong) {
  const struct {
    std::vector<std::string> words;
    int exitCode;
    // Errors exit with 64 and write to stderr; help exits with 0 and writes to stdout.
    std::string said, notSaid;  // in stderr on an error, in stdout after help
  } rows[] = {
      {{"--size", "640"}, 64, "--size: takes WIDTHxHEIGHT, got '640'", ""},
      {{"--rect", "1,2,3"}, 64, "--rect: takes 4 numbers, got '1,2,3'", ""},
      {{"--photo", "1,2,3,x,5"}, 64, "--photo: 'x' is not a number", ""},
      {{"--sweep", "5", "-1", "f"}, 64, "--sweep: '-1' is not a whole number", ""},
      {{"--sweep", "5", "7"}, 64, "--sweep", ""},
      {{"--golden", "a", "--compare", "b"}, 64, "excludes", ""},
      {{"--frobnicate"}, 64, "--frobnicate", ""},
      {{"--help"}, 0, "--help-all", "--bottom-up"},
      {{"--help-all"}, 0, "--bottom-up", "Document and host behaviour options:"},
  };
  for (const auto& row : rows) {
    auto [options, exitCode, out, err] = Parse(row.words);
    const std::string& text = row.exitCode == 0 ? out : err;
    // No row yields options, help included.
    EXPECT_TRUE(!options && exitCode == row.exitCode) << row.words[0] << ": " << exitCode;
    EXPECT_NE(text.find(row.said), std::string::npos) << row.words[0] << ": " << text;
    // The short help points to --help-all without listing --bottom-up; the long help lists it.
    EXPECT_TRUE(row.notSaid.empty() || text.find(row.notSaid) == std::string::npos) << text;
  }
}

TEST(PageSets, SweepIsDrawnTheSameWayEveryTime) {
  // The same count and seed must give the same pages; seed 10 must give mostly different ones.
  auto first = Runner::SweepPages(50, 9), again = Runner::SweepPages(50, 9);
  auto other = Runner::SweepPages(50, 10);
  ASSERT_EQ(first.size(), 50u);
  int photos = 0, differing = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(std::tuple(first[i].width, first[i].seed), std::tuple(again[i].width, again[i].seed));
    ASSERT_EQ(first[i].photo.has_value(), again[i].photo.has_value());
    if (first[i].photo) {
      ++photos;
      // memcmp compares the recipes byte by byte, so even a double that differs in its last bit
      // fails.
      EXPECT_EQ(std::memcmp(&*first[i].photo, &*again[i].photo, sizeof(Synth::PhotoRecipe)), 0);
      EXPECT_TRUE(first[i].photo->angleDegrees >= -40.0 && first[i].photo->angleDegrees < 40.0);
    }
    differing += first[i].seed != other[i].seed ? 1 : 0;
  }
  // More than 40 of the 50 pages must carry a photo, and more than 45 seeds must differ between
  // seeds 9 and 10.
  EXPECT_GT(photos, 40);
  EXPECT_GT(differing, 45);
}

TEST(PageSets, ResultsSurviveTheFileDamagedFilesAreRefusedAndDifferencesAreNamed) {
  // The values sit at the edges, -0.0 as angle bits and the int16 limits among the points, so the
  // text round trip must keep them exactly.
  Runner::PageResult a{.pageHash = 0x0123456789ABCDEFull,
                       .selectors = {0, 0, 0, -108, 1, 0},
                       .recordPresent = true,
                       .record = {1, -2, 3, -4, 5, -6, 7, -8, 255},
                       .descriptorPresent = true,
                       .angleBits = std::bit_cast<uint64_t>(-0.0),
                       .confidence = 127,
                       .points = {-32768, 32767, 0, 1, 2, 3, 4, 5}};
  Runner::PageResult b = a;
  b.failed = true;
  std::stringstream file;
  Runner::WriteResults(file, "sweep 2 7", {a, b});
  std::string header;
  std::vector<Runner::PageResult> back = Runner::ReadResults(file, &header);
  EXPECT_EQ(header, "sweep 2 7");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(Runner::Differences(back[0], a).empty()) << Runner::Describe(back[0]);
  // The two results differ only in failed, which is named "error".
  EXPECT_EQ(Runner::Differences(back[0], back[1]), (std::vector<std::string>{"error"}));
  b = a;
  b.angleBits ^= 1;  // the last bit of the angle
  b.pageHash ^= 1;
  // Flipping the lowest bit of the page hash and of the angle names both, the hash as "page
  // pixels".
  EXPECT_EQ(Runner::Differences(a, b), (std::vector<std::string>{"page pixels", "angle"}));
  // A header without the results prefix and a row cut short must both be refused with
  // Standin::Error.
  for (const char* text : {"golden\n", "fringe-results golden\n0123456789abcdef sel 0 0 0\n"}) {
    std::stringstream damaged(text);
    EXPECT_THROW(Runner::ReadResults(damaged, &header), Standin::Error) << text;
  }
}

}  // namespace
