// What the written pictures hold: straightened photos of the photo's size
// holding the photo alone, a margin showing the paper, and outlines drawn
// through the corners. (Names, formats and sizes are in the table of cases.)
#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

using PicturesTest = CliTest;

// Mean of the outermost rows and columns of the image.
double BorderMean(const vips::VImage& image) {
  const int w = image.width(), h = image.height(), b = 3;
  const vips::VImage gray = image.extract_band(0, vips::VImage::option()->set("n", 3))
                                .colourspace(VIPS_INTERPRETATION_B_W);
  return (gray.crop(0, 0, w, b).avg() + gray.crop(0, h - b, w, b).avg() +
          gray.crop(0, 0, b, h).avg() + gray.crop(w - b, 0, b, h).avg()) /
         4.0;
}

vips::VImage Photo(const nlohmann::json& line) {
  return vips::VImage::new_from_file(line["photo"].get<std::string>().c_str());
}

TEST_F(PicturesTest, CropsHaveThePhotosSizeAndHoldOnlyThePhoto) {
  for (double angle : {-31.0, -12.5, -3.0, 0.0, 4.5, 17.0, 35.0}) {
    SCOPED_TRACE(angle);
    const std::string page = WritePageFile("page.png", Layout::kRgb, angle, 1000, 750);
    const RunOutcome r = RunFringe({"crop", "--json", page, "-o", tmp_ / "out"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const vips::VImage photo = Photo(OnlyLine(r));
    EXPECT_NEAR(photo.width(), lastRecipe_.photo->width, 5.0);
    EXPECT_NEAR(photo.height(), lastRecipe_.photo->height, 5.0);
    // The paper is near white and the photo's samples stay below 171: an edge
    // of paper (a crop turned the wrong way or misplaced) would lift the mean.
    EXPECT_LT(BorderMean(photo), 150.0);
  }
}

TEST_F(PicturesTest, MarginWidensTheCropOnEverySide) {
  const std::string page = WritePageFile("page.png", Layout::kRgb, 7.0);
  const auto plain = OnlyLine(RunFringe({"crop", "--json", page, "-o", tmp_ / "a"}));
  const auto wide =
      OnlyLine(RunFringe({"crop", "--json", "--margin", "15", page, "-o", tmp_ / "b"}));
  EXPECT_EQ(Photo(wide).width(), Photo(plain).width() + 30);
  EXPECT_EQ(Photo(wide).height(), Photo(plain).height() + 30);
  EXPECT_GT(BorderMean(Photo(wide)), 200.0);  // the margin shows the paper
}

TEST_F(PicturesTest, OutlinePictureMarksTheCorners) {
  const std::string page = WritePageFile("page.jpg", Layout::kGray, 10.0);
  // PNG keeps the marks' colours exact.
  const RunOutcome r =
      RunFringe({"draw", "--raw", "--json", "--outline-format", "png", page, "-o", tmp_ / "out"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json line = OnlyLine(r);
  const vips::VImage outline = vips::VImage::new_from_file((tmp_ / "out/page.outline.png").c_str());
  const auto& c = line["corners"];
  const auto at = [&](double x, double y) {
    return outline.getpoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  };
  EXPECT_EQ(at(c[0][0].get<double>(), c[0][1].get<double>()), (std::vector<double>{0, 200, 0}));
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(at(c[k][0].get<double>(), c[k][1].get<double>()), (std::vector<double>{255, 0, 0}));
  }
  // Halfway along the top side.
  EXPECT_EQ(at((c[0][0].get<double>() + c[1][0].get<double>()) / 2,
               (c[0][1].get<double>() + c[1][1].get<double>()) / 2),
            (std::vector<double>{255, 0, 0}));
  // Away from the outline the page is as it was, gray.
  const std::vector<double> paper = at(20, 20);
  EXPECT_EQ(paper[0], paper[1]);
  EXPECT_EQ(paper[1], paper[2]);
}

}  // namespace
}  // namespace FringeTest
