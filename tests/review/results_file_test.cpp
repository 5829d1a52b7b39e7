// Reading results files of both line shapes with corrections, and the frame
// a dragged outline is cut along.
#include "app/review/results_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/review/corrections_store.h"
#include "app/review/print_frame.h"
#include "tests/support/test_environment.h"

namespace {

using Tool::ReviewQuad;

// An older single-photo line: the module's corners and no refinement.
const char* kSingleLine =
    R"({"file":"a.jpg","status":"found","width":400,"height":300,"confidence":255,)"
    R"("angle":0,"corners":[[10,20],[110,20],[110,80],[10,80]]})";
// A line with a photos array: two prints, the second white-bordered.
const char* kPrintsLine =
    R"({"file":"b.jpg","status":"found","width":400,"height":300,"expected_photos":3,"photos":[)"
    R"({"corners":[[1,2],[51,2],[51,42],[1,42]],"sides":[{"status":"kept","rms":0.2}]},)"
    R"({"corners":[[100,100],[200,100],[200,180],[100,180]],"sides":[{"rms":2.5}],)"
    R"("picture":[[110,110],[190,110],[190,170],[110,170]],)"
    R"("module":{"corners":[[99,99],[201,99],[201,181],[99,181]]}}]})";

// Builds one correction line for page 0 of the given file, with a single 50 x 35 print whose left
// edge is at x, an outer edge and a quarter turn; time is only a label that the test compares as
// text.
std::string Correction(const std::string& file, double x, const std::string& time) {
  return nlohmann::json{{"correction", true},
                        {"file", file},
                        {"page", 0},
                        {"photos",
                         {{{"corners", {{x, 5}, {x + 50, 5}, {x + 50, 40}, {x, 40}}},
                           {"edge", "outer"},
                           {"rotate", 90}}}},
                        {"time", time}}
      .dump();
}

// Six lines: two results, three corrections and one non-JSON line. The broken line and the
// correction for c.jpg, which matches no page, give the two warnings; the later a.jpg correction,
// "second" at x = 60, replaces the first.
TEST(ResultsFile, ReadsBothShapesAndTheLatestCorrectionWins) {
  FringeTest::ScratchFolder tmp;
  const std::string path = tmp / "results.jsonl";
  std::ofstream(path) << kSingleLine << "\n"
                      << kPrintsLine << "\n"
                      << Correction("a.jpg", 30, "first") << "\n"
                      << "{not json\n"
                      << Correction("c.jpg", 30, "unknown page") << "\n"
                      << Correction("a.jpg", 60, "second") << "\n";
  const Tool::ResultsFile file = Tool::ReadResultsFile(path);
  EXPECT_EQ(file.warnings.size(), 2u);
  ASSERT_EQ(file.pages.size(), 2u);

  const Tool::ReviewPage& a = file.pages[0];
  ASSERT_EQ(a.photos.size(), 1u);
  // photos keeps the module's corners (x 110 at corner 2) while Final() carries the correction.
  EXPECT_EQ(a.photos[0].corners[2].x, 110);
  ASSERT_TRUE(a.corrected);
  EXPECT_EQ(a.correctedAt, "second");
  EXPECT_EQ(a.Final()[0].corners[0].x, 60);
  EXPECT_EQ(a.Final()[0].rotate, 90);

  // b has no correction, so Final() is its two detected prints: keptSide comes from the first
  // print's "kept" side, and worstRms from the second print's only side at 2.5.
  const Tool::ReviewPage& b = file.pages[1];
  EXPECT_FALSE(b.corrected);
  EXPECT_EQ(b.expectedPhotos, 3);
  ASSERT_EQ(b.Final().size(), 2u);
  EXPECT_TRUE(b.photos[0].keptSide);
  EXPECT_DOUBLE_EQ(b.photos[1].worstRms, 2.5);
  ASSERT_TRUE(b.photos[1].picture);

  // --edge inner follows the picture, --raw the module's answer.
  const auto inner = Tool::ReadResultsFile(path, {.innerEdge = true, .raw = false});
  EXPECT_EQ(inner.pages[1].photos[1].corners[0].x, 110);
  EXPECT_EQ(inner.pages[1].photos[1].edge, "inner");
  EXPECT_EQ(inner.pages[1].photos[0].corners[0].x, 1);
  const auto raw = Tool::ReadResultsFile(path, {.innerEdge = false, .raw = true});
  EXPECT_EQ(raw.pages[1].photos[1].corners[0].x, 99);
}

// The file ends in the first 40 characters of a correction with no newline. Append must start a
// new line, or the new correction would be glued to the fragment and lost; the fragment alone
// gives the one warning.
TEST(ResultsFile, ASaveAfterACutShortLineKeepsBothLinesApart) {
  FringeTest::ScratchFolder tmp;
  const std::string path = tmp / "results.jsonl";
  const std::string correction = Correction("a.jpg", 30, "t");
  std::ofstream(path) << kSingleLine << "\n" << correction.substr(0, 40);
  Tool::CorrectionsStore(path).Append(correction);
  const Tool::ResultsFile file = Tool::ReadResultsFile(path);
  EXPECT_EQ(file.warnings.size(), 1u);
  ASSERT_EQ(file.pages.size(), 1u);
  EXPECT_TRUE(file.pages[0].corrected);
}

// Sizes count pixels inclusively: 10 to 110 gives 101, and a margin of 5 on each side adds 10,
// giving 111 x 71. In the fractional case 100.2 + 1 gives 101 and 60.5 + 1 gives 62. A top edge
// that falls to the right gives a negative angle.
TEST(PrintFrame, SizeAndTurnFollowTheCorners) {
  struct Case {
    const char* what;
    ReviewQuad corners;
    int margin;
    int width, height;
    double angle;
  };
  // A 101 x 61 print turned by 30 degrees counter-clockwise about (200, 150).
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // Maps print-centred coordinates (u to the right, v down) onto the page; because page y grows
  // downward, this turns the print counter-clockwise on screen.
  const auto turned = [&](double u, double v) {
    return Tool::ReviewPoint{200 + u * c + v * s, 150 - u * s + v * c};
  };
  // The corners span 100 by 60, so the turned print must come out 101 x 61 like the upright one.
  const ReviewQuad turned30{turned(-50, -30), turned(50, -30), turned(50, 30), turned(-50, 30)};
  const std::vector<Case> cases = {
      {"upright", {{{10, 20}, {110, 20}, {110, 80}, {10, 80}}}, 0, 101, 61, 0.0},
      {"upright with margin", {{{10, 20}, {110, 20}, {110, 80}, {10, 80}}}, 5, 111, 71, 0.0},
      {"fractional", {{{10.4, 20}, {110.6, 20}, {110.6, 80.5}, {10.4, 80.5}}}, 0, 101, 62, 0.0},
      {"turned 30 degrees", turned30, 0, 101, 61, 30.0},
      {"slightly skewed", {{{0, 0}, {100, 2}, {100, 62}, {0, 60}}}, 0, 101, 61, -0.716},
  };
  for (const Case& k : cases) {
    const Tool::PhotoFrame f = Tool::FrameOfQuad(k.corners, k.margin);
    EXPECT_EQ(f.width, k.width) << k.what;
    EXPECT_EQ(f.height, k.height) << k.what;
    EXPECT_NEAR(f.angleDegrees, k.angle, 0.01) << k.what;
  }
}

}  // namespace
