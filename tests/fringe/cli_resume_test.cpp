// Resuming from a results file: a recorded page is skipped only when the
// line was made by the same command, settings and output folder and its files
// still exist; every page processed again says why.
#include <fstream>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

class ResumeTest : public CliTest {
 protected:
  void SetUp() override {
    WritePageFile("in/a.png", Layout::kRgb, 5.0);
    WritePageFile("in/b.png", Layout::kRgb, -9.0);
    results_ = tmp_ / "results.jsonl";
  }

  std::vector<std::string> Crop(const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"crop",      "--json", "--results", results_,
                                     tmp_ / "in", "-o",     tmp_ / out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  std::string results_;
};

TEST_F(ResumeTest, ARecordedPageIsSkippedOnlyWhenItsRunMatches) {
  struct Row {
    const char* name;
    std::vector<std::string> first;    // the run that wrote the results file
    std::vector<std::string> prepare;  // files removed before the second run
    size_t redone;                     // pages the second run processes again
    const char* why;                   // what it says on standard error
  };
  const std::vector<Row> rows = {
      {"same run", Crop("out"), {}, 0, "2 pages skipped"},
      {"detect, then crop",
       {"detect", "--json", "--results", results_, tmp_ / "in"},
       {},
       2,
       "recorded by 'fringe detect', not 'fringe crop'"},
      {"another output folder", Crop("elsewhere"), {}, 2, "recorded for output folder"},
      {"another format",
       Crop("out", {"--format", "jpg"}),
       {},
       2,
       "other settings (photo_format was \"jpg\", now \"\")"},
      {"another margin", Crop("out", {"--margin", "7"}), {}, 2, "margin was 7, now 0"},
      {"raw, then refined", Crop("out", {"--raw"}), {}, 2, "refine was false, now true"},
      {"a photo removed", Crop("out"), {"out/a.photo.png"}, 1, "a.photo.png is missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(results_);
    std::filesystem::remove_all(tmp_ / "out");
    const RunOutcome first = Fringe(row.first);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const std::string& file : row.prepare) std::filesystem::remove(tmp_ / file);
    const RunOutcome second = Fringe(Crop("out"));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.JsonLines().size(), row.redone) << second.err;
    EXPECT_NE(second.err.find(row.why), std::string::npos) << second.err;
    for (const char* photo : {"out/a.photo.png", "out/b.photo.png"}) {
      EXPECT_TRUE(std::filesystem::exists(tmp_ / photo)) << photo;
    }
  }
}

TEST_F(ResumeTest, LinesWithoutARunRecordAreProcessedAgain) {
  ASSERT_EQ(Fringe(Crop("out")).exitCode, 0);
  // A results file as an older fringe wrote it: the same lines, no record.
  std::ifstream in(results_);
  std::string bare, line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_EQ(j["run"]["command"], "crop");
    j.erase("run");
    bare += j.dump() + "\n";
  }
  in.close();
  std::ofstream(results_, std::ios::trunc) << bare;
  const RunOutcome again = Fringe(Crop("out"));
  EXPECT_EQ(again.JsonLines().size(), 2u) << again.err;
  EXPECT_NE(again.err.find("recorded without the settings"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace FringeTest
