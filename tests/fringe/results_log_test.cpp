// The results file: what an interrupted batch finds there when it resumes.
#include <gtest/gtest.h>

#include <fstream>

#include "app/fringe/page_error.h"
#include "app/fringe/result_json.h"
#include "app/fringe/results_log.h"
#include "tests/fringe/support/program_run.h"
#include "tests/support/test_environment.h"

namespace Tool {
namespace {

// Only the file name differs between calls. Done() is looked up by that name, as count("a.png")
// shows.
PageResult Found(const std::string& file) {
  PageResult r;
  r.file = file;
  r.status = PageStatus::kFound;
  r.width = 100;
  r.height = 80;
  r.format = "png";
  r.answer.found = true;
  r.answer.confidence = 255;
  r.answer.angle = 1.25;
  r.answer.corners = {{{10, 10}, {90, 12}, {88, 70}, {8, 68}}};
  return r;
}

TEST(ResultsLog, APartialLastLineIsCutOffAndThePageRecordedOnceWhenDone) {
  FringeTest::ScratchFolder tmp;
  const std::string path = tmp / "results.jsonl";
  const std::string whole = JsonLine(Found("a.png")) + "\n";
  const std::string cut = JsonLine(Found("b.png")).substr(0, 40);
  { std::ofstream(path) << whole << "not json at all\n" << cut; }
  {
    ResultsLog log(path);
    ASSERT_EQ(log.Warnings().size(), 2u);
    EXPECT_NE(log.Warnings()[0].find(":2:"), std::string::npos);
    EXPECT_NE(log.Warnings()[1].find("unfinished"), std::string::npos);
    EXPECT_EQ(log.Done().size(), 1u);
    log.Append(Found("b.png"));
  }
  // The unparseable whole line is kept. The unfinished fragment is cut away before b.png is
  // appended, so the file ends with exactly one clean record.
  EXPECT_EQ(FringeTest::ReadFile(path),
            whole + "not json at all\n" + JsonLine(Found("b.png")) + "\n");
  ResultsLog again(path);
  EXPECT_EQ(again.Done().size(), 2u);
}

// A complete record lacking only its final newline counts as done without a warning. Append adds
// the missing line end first, so the two records do not run together.
TEST(ResultsLog, AWholeLastRecordWithoutItsLineEndIsKept) {
  FringeTest::ScratchFolder tmp;
  const std::string path = tmp / "results.jsonl";
  const std::string a = JsonLine(Found("a.png"));
  { std::ofstream(path) << a; }
  {
    ResultsLog log(path);
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(log.Done().count("a.png"), 1u);
    log.Append(Found("b.png"));
  }
  EXPECT_EQ(FringeTest::ReadFile(path), a + "\n" + JsonLine(Found("b.png")) + "\n");
}

}  // namespace
}  // namespace Tool
