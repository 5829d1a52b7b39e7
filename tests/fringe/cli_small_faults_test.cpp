// Faults a first-time user met: a mistyped subcommand, an output folder that
// takes no files, angles printed to 16 digits, a page without a photo missing
// from a folder of outline pictures, and names that are not UTF-8.
#include <fstream>
#include <regex>
#include <set>

#include "app/fringe/file_name_text.h"
#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

using SmallFaultsTest = CliTest;

TEST_F(SmallFaultsTest, AMistypedSubcommandIsNamedWithTheValidOnes) {
  const std::string page = WritePageFile("page.png");
  for (const char* word : {"detec", "Crop", "page.png"}) {
    const RunOutcome r = Fringe({word, page});
    EXPECT_EQ(r.exitCode, 64) << word;
    EXPECT_NE(r.err.find(std::string("unknown subcommand '") + word + "'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("detect, draw, crop, all, merge"), std::string::npos) << r.err;
  }
}

TEST_F(SmallFaultsTest, AnOutputFolderThatTakesNoFilesFailsBeforeAnyPage) {
  const std::string page = WritePageFile("page.png");
  std::ofstream(tmp_ / "broken.png") << "not a png";
  // /proc/self is a folder that refuses new files even to root.
  const RunOutcome r = Fringe({"crop", page, tmp_ / "broken.png", "-o", "/proc/self"});
  EXPECT_EQ(r.exitCode, 73) << r.err;
  EXPECT_NE(r.err.find("/proc/self"), std::string::npos) << r.err;
  // Nothing was decoded: the broken page was never reached.
  EXPECT_EQ(r.err.find("broken.png"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST_F(SmallFaultsTest, TextAnglesHaveThreeDecimalsAndJsonKeepsEveryDigit) {
  const std::string page = WritePageFile("page.png", Layout::kRgb, 6.3);
  const RunOutcome text = Fringe({"detect", page});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::regex threeDecimals(R"(angle -?[0-9]+\.[0-9]{3} deg)");
  const auto lines =
      std::distance(std::sregex_iterator(text.out.begin(), text.out.end(), threeDecimals), {});
  EXPECT_EQ(lines, 2) << text.out;  // the refined outline and the module's
  const RunOutcome json = Fringe({"detect", "--json", page});
  const double angle = OnlyLine(json)["angle"].get<double>();
  EXPECT_GT(OnlyLine(json)["angle"].dump().size(), 8u) << angle;
}

TEST_F(SmallFaultsTest, APageWithoutAPhotoGetsAnOutlinePictureToo) {
  WritePageFile("in/photo.png", Layout::kRgb, 4.0);
  WritePageFile("in/blank.png", Layout::kRgb, 0.0, false);
  const RunOutcome r = Fringe({"all", "--json", tmp_ / "in", "-o", tmp_ / "out"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  for (const nlohmann::json& line : r.JsonLines()) {
    ASSERT_TRUE(line.contains("outline")) << line;
    EXPECT_TRUE(std::filesystem::exists(line["outline"].get<std::string>()));
    EXPECT_EQ(line.contains("photo"), line["status"] == "found") << line;
  }
  EXPECT_TRUE(std::filesystem::exists(tmp_ / "out/blank.outline.jpg"));
}

TEST_F(SmallFaultsTest, NamesThatAreNotUtf8AreKeptExactly) {
  const std::vector<std::string> names = {"a\xff.png", "a\xfe.png", "b\\\xc3.png"};
  for (const std::string& name : names) WritePageFile("in/" + name);
  const std::string results = tmp_ / "results.jsonl";
  const RunOutcome r = Fringe({"detect", "--json", "--results", results, tmp_ / "in"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> back;
  for (const nlohmann::json& line : r.JsonLines()) {
    EXPECT_EQ(line["file_escaped"], true) << line;
    back.insert(Tool::FileNameFromEscaped(line["file"].get<std::string>()));
  }
  std::set<std::string> expected;
  for (const std::string& name : names)
    expected.insert((std::filesystem::path(tmp_ / "in") / name).string());
  EXPECT_EQ(back, expected);
  // The escaped names find their pages again on resume.
  const RunOutcome again = Fringe({"detect", "--json", "--results", results, tmp_ / "in"});
  EXPECT_TRUE(again.JsonLines().empty()) << again.out;
  EXPECT_NE(again.err.find("3 pages skipped"), std::string::npos) << again.err;
}

TEST_F(SmallFaultsTest, ShortHelpLongHelpAndTheManualsTopics) {
  const RunOutcome help = RunFringe({"--help"});
  const RunOutcome all = RunFringe({"--help-all"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(all.exitCode, 0);
  for (const char* text : {"detect", "merge", "Exit codes:", "130", "143", "--help-all"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  // The JSON reference moved to the manual; every option is in the long help.
  EXPECT_EQ(help.out.find("times_ms"), std::string::npos);
  EXPECT_EQ(help.out.find("--margin"), std::string::npos);
  for (const char* text : {"--margin", "--shard", "--page-timeout", "--outline-format"}) {
    EXPECT_NE(all.out.find(text), std::string::npos) << text;
  }
  EXPECT_LT(help.out.size(), all.out.size());
}

}  // namespace
}  // namespace FringeTest
