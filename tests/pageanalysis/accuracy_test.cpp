// Scoring and truth files of the accuracy report.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/accuracy/evaluation.h"
#include "app/accuracy/report.h"
#include "app/accuracy/run.h"
#include "app/accuracy/truth_file.h"
#include "tests/support/test_environment.h"

namespace Accuracy {
namespace {

// Builds a photo page whose truth is an upright 200 × 150 rectangle, corners ordered top-left,
// top-right, bottom-right, bottom-left, at angle 0.
Truth Photo() {
  Truth t;
  t.photo = true;
  t.corners = {PageAnalysis::Vec2{100, 100}, PageAnalysis::Vec2{300, 100},
               PageAnalysis::Vec2{300, 250}, PageAnalysis::Vec2{100, 250}};
  t.angle = 0.0;
  return t;
}

// Reports a photo with every truth corner moved by (dx, dy), so each corner's error is hypot(dx,
// dy).
Answer Shifted(const Truth& t, double dx, double dy, double angle = 0.0) {
  Answer a;
  a.photo = true;
  a.corners = t.corners;
  for (auto& c : a.corners) c = {c.x + dx, c.y + dy};
  a.angle = angle;
  return a;
}

TEST(Accuracy, FoundMeansEveryCornerWithinTenPixelsAndAnglesFoldToAQuarterTurn) {
  const Truth t = Photo();
  EXPECT_TRUE(ScoreAnswer(t, Shifted(t, 6.0, 8.0)).found);  // exactly 10 px
  // hypot(6, 8.01) is about 10.006, just past the limit, so a 10 px error still counts as found
  // and anything above it does not.
  EXPECT_FALSE(ScoreAnswer(t, Shifted(t, 6.0, 8.01)).found);
  Answer one = Shifted(t, 0.0, 0.0);
  // Only corner 2 moves: errors are kept per corner, and one corner 10.5 px off is enough to lose
  // "found" while corner 0 stays at 0.
  one.corners[2].x += 10.5;
  const Score s = ScoreAnswer(t, one);
  EXPECT_FALSE(s.found);
  EXPECT_DOUBLE_EQ(s.maxCornerError, 10.5);
  EXPECT_DOUBLE_EQ(s.cornerError[0], 0.0);
  Answer none = Shifted(t, 0.0, 0.0);
  // Matching corners do not help an answer that reports no photo: it is neither found nor
  // reported.
  none.photo = false;
  EXPECT_FALSE(ScoreAnswer(t, none).found);
  EXPECT_FALSE(ScoreAnswer(t, none).reported);
  // The angle's error is folded to a quarter turn.
  EXPECT_NEAR(ScoreAnswer(t, Shifted(t, 0, 0, 89.5)).angleError, 0.5, 1e-12);
  // -0.25 against a truth of 0 gives 0.25, so the folded error is a distance, never negative.
  EXPECT_NEAR(ScoreAnswer(t, Shifted(t, 0, 0, -0.25)).angleError, 0.25, 1e-12);
}

TEST(Accuracy, BlankPagesCountFalseAlarms) {
  Truth blank;
  Answer quiet;
  EXPECT_FALSE(ScoreAnswer(blank, quiet).falseAlarm);
  Answer loud;
  loud.photo = true;
  // A photo reported on a blank page is a false alarm; both pages count as blank, only the quiet
  // one in blankQuiet.
  EXPECT_TRUE(ScoreAnswer(blank, loud).falseAlarm);
  const Summary s = Summarise({ScoreAnswer(blank, quiet), ScoreAnswer(blank, loud)});
  EXPECT_EQ(s.blankPages, 2);
  EXPECT_EQ(s.blankQuiet, 1);
  EXPECT_EQ(s.photoPages, 0);
}

TEST(Accuracy, SummaryTakesNearestRankPercentiles) {
  const Truth t = Photo();
  std::vector<Score> scores;
  // 5 pages, every corner off by 1, 2, 3, 4 and 20 px: 20 corner errors.
  for (double d : {1.0, 2.0, 3.0, 4.0, 20.0}) scores.push_back(ScoreAnswer(t, Shifted(t, d, 0.0)));
  Answer missing;
  scores.push_back(ScoreAnswer(t, missing));  // a photo page with no photo reported
  const Summary s = Summarise(scores);
  EXPECT_EQ(s.photoPages, 6);
  EXPECT_EQ(s.found, 4);
  // The missing page adds a photo page but no corners, so 5 pages × 4 corners give 20.
  EXPECT_EQ(s.cornersMeasured, 20);
  EXPECT_DOUBLE_EQ(s.meanError, 6.0);
  // The sorted errors hold each of 1, 2, 3 and 4 px four times, then 20 px four times; the nearest
  // rank of 50% is the 10th, 3 px, of 95% the 19th, 20 px, and the mean is 120 / 20 = 6.
  EXPECT_DOUBLE_EQ(s.medianError, 3.0);
  EXPECT_DOUBLE_EQ(s.p95Error, 20.0);
  EXPECT_DOUBLE_EQ(s.maxError, 20.0);
}

TEST(Accuracy, AnswersMoveIntoTheTruthsCoordinates) {
  PageAnalysis::ModuleAnswer m =
      PageAnalysis::ModuleAnswer::FromPoints({10, 20, 10, 120, 90, 120, 90, 20}, 0.5, 255);
  // The first pair (10, 20) becomes x 20.5, y 10.5: a pair is read as row then column and moved to
  // the pixel's centre.
  const Answer raw = RawAnswerOf(m);
  EXPECT_EQ(raw.corners[0].x, 20.5);  // the centre of pixel 20
  EXPECT_EQ(raw.corners[0].y, 10.5);
  EXPECT_TRUE(raw.photo);
  PageAnalysis::Refinement r;
  r.status = PageAnalysis::RefineStatus::kNoPhoto;
  EXPECT_FALSE(RefinedAnswerOf(r).photo);
}

class TruthFiles : public ::testing::Test {
 protected:
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  FringeTest::ScratchFolder dir_;
};

TEST_F(TruthFiles, RoundTrip) {
  Truth t = Photo();
  t.kind = "white-border";
  t.angle = -2.5;
  const std::string path = dir_ / "page.truth.json";
  WriteTruthFile(path, t);
  const Truth back = ReadTruthFile(path);
  EXPECT_TRUE(back.photo);
  EXPECT_EQ(back.corners, t.corners);
  EXPECT_EQ(back.kind, "white-border");
  // The angle is optional; the assertion stops the test before an empty one is dereferenced.
  ASSERT_TRUE(back.angle);
  EXPECT_EQ(*back.angle, -2.5);
  EXPECT_EQ(TruthPathFor("/a/b/page.png"), "/a/b/page.truth.json");
}

TEST_F(TruthFiles, BadFilesAreRefusedByName) {
  const std::string cases[] = {"not json", R"({"corners": []})",
                               R"({"photo": true, "corners": [[1,2],[3,4],[5,6]]})",
                               R"({"photo": true, "corners": [[1,2],[3,4],[5,6],[7]]})",
                               R"({"photo": true, "corners": [[1,2],[3,4],[5,6],[7,"x"]]})"};
  int i = 0;
  for (const std::string& text : cases) {
    // Each case gets its own file, so the message check below matches that case's path.
    const std::string path = Write("bad" + std::to_string(i++) + ".truth.json", text);
    try {
      ReadTruthFile(path);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadTruthFile(dir_ / "missing.truth.json"), std::runtime_error);
  // A blank page needs no corners.
  EXPECT_FALSE(ReadTruthFile(Write("blank.truth.json", R"({"photo": false})")).photo);
}

TEST(Accuracy, ReportPutsBothAnswersSideBySide) {
  const Truth t = Photo();
  PageOutcome o;
  o.name = "p";
  o.kind = "plain";
  // Shifted 12 px, the raw answer misses the 10 px limit; shifted 0.5 px, the refined one is
  // found.
  o.raw = ScoreAnswer(t, Shifted(t, 12.0, 0.0));
  o.refined = ScoreAnswer(t, Shifted(t, 0.5, 0.0));
  const std::string table = SummaryTable({o});
  EXPECT_NE(
      table.find("| photos found (all four corners within 10 px) | 0/1 (0.0%) | 1/1 (100.0%) |"),
      std::string::npos)
      << table;
  EXPECT_NE(table.find("| corner error, median (px) | 12.00 | 0.50 |"), std::string::npos) << table;
  EXPECT_NE(KindTable({o}).find("| plain | 1 |"), std::string::npos);
}

}  // namespace
}  // namespace Accuracy
