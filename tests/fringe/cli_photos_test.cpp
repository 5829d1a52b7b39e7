// Several prints on a page through the fringe program: one entry per print
// in reading order, numbered crops, --photos and --single.
#include <filesystem>

#include "synth/multi_print_page.h"
#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

using PhotosTest = CliTest;

// A page of prints laid out row by row, so that their truth is in reading
// order; returns the path and the truth.
std::pair<std::string, std::vector<Synth::TruePrint>> WriteGridPage(const TempFolder& tmp,
                                                                    Synth::MultiKind kind,
                                                                    uint32_t seed) {
  const Synth::MultiPrintPage page =
      Synth::GenerateMultiPrintPage(Synth::MakeMultiPrintRecipe(kind, seed));
  const std::string path = tmp / "album.png";
  WritePage(page.page, path, Layout::kRgb);
  return {path, page.prints};
}

// True when (x, y) lies inside the clockwise outline.
bool Inside(const Synth::Outline& q, double x, double y) {
  for (size_t k = 0; k < 4; ++k) {
    const auto& a = q[k];
    const auto& b = q[(k + 1) % 4];
    if ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) < 0) return false;
  }
  return true;
}

TEST_F(PhotosTest, CountsNamesAndOrderFollowTheOptions) {
  const auto [page, truth] = WriteGridPage(tmp_, Synth::MultiKind::kGrid, 3);
  const size_t prints = truth.size();
  ASSERT_GE(prints, 2U);
  struct Row {
    std::vector<std::string> options;
    size_t photos;  // entries in "photos"
    bool numbered;  // album.photo-1.png ... rather than album.photo.png
    bool warns;     // a warning naming --photos on standard error
  };
  const std::vector<Row> rows = {
      {{}, prints, true, false},
      {{"--photos", std::to_string(prints)}, prints, true, false},
      {{"--photos", std::to_string(prints + 1)}, prints, true, true},
      {{"--single"}, 1, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options.empty() ? "defaults" : row.options[0]);
    const std::string out = tmp_ / ("out" + std::to_string(&row - rows.data()));
    std::vector<std::string> args{"crop", "--json", page, "-o", out};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const RunOutcome r = Fringe(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json line = OnlyLine(r);
    ASSERT_EQ(line["photos"].size(), row.photos) << r.out;
    EXPECT_EQ(r.err.find("--photos") != std::string::npos, row.warns) << r.err;
    for (size_t i = 0; i < row.photos; ++i) {
      const nlohmann::json& photo = line["photos"][i];
      const std::string name =
          row.numbered ? "album.photo-" + std::to_string(i + 1) + ".png" : "album.photo.png";
      EXPECT_EQ(std::filesystem::path(photo["photo"].get<std::string>()).filename(), name);
      EXPECT_TRUE(std::filesystem::exists(photo["photo"].get<std::string>()));
      EXPECT_EQ(photo["module"]["confidence"], 255);
      // Reading order: the generator lays the prints out row by row.
      double x = 0, y = 0;
      for (const auto& c : photo["corners"])
        x += c[0].get<double>() / 4, y += c[1].get<double>() / 4;
      if (row.numbered) {
        EXPECT_TRUE(Inside(truth[i].paper, x, y)) << i;
      }
    }
    EXPECT_EQ(std::filesystem::exists(out + "/album.photo.png"), !row.numbered);
  }
}

TEST_F(PhotosTest, BlankPageReportsNoPhotoAndExitsOne) {
  const auto [page, truth] = WriteGridPage(tmp_, Synth::MultiKind::kBlank, 4);
  ASSERT_TRUE(truth.empty());
  const RunOutcome r = Fringe({"detect", "--json", page});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(OnlyLine(r)["status"], "not_found");
  EXPECT_FALSE(OnlyLine(r).contains("photos"));
}

TEST_F(PhotosTest, TextGivesOneLinePerPrint) {
  const auto [page, truth] = WriteGridPage(tmp_, Synth::MultiKind::kGrid, 3);
  const RunOutcome r = Fringe({"detect", page});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  size_t lines = 0;
  for (size_t at = r.out.find(": photo "); at != std::string::npos;
       at = r.out.find(": photo ", at + 1))
    ++lines;
  EXPECT_EQ(lines, truth.size()) << r.out;
}

}  // namespace
}  // namespace FringeTest
