// Every file format and sample layout fringe reads, through the program.
#include <tuple>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

// One case: the extension written, the sample layout, and the loader name expected in "format".
struct FormatCase {
  const char* ext;
  Layout layout;
  const char* loader;  // the "format" fringe reports
};

// Joins the extension and layout name with an underscore for readable test names.
std::string CaseName(const ::testing::TestParamInfo<FormatCase>& info) {
  return std::string(info.param.ext) + "_" + LayoutName(info.param.layout);
}

class FormatTest : public CliTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, PhotoIsFoundInTheRightDocumentMode) {
  const FormatCase& c = GetParam();
  const std::string path = WritePageFile(std::string("page.") + c.ext, c.layout, -6.0);
  const RunOutcome r = Fringe({"detect", "--json", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json line = OnlyLine(r);
  EXPECT_EQ(line["status"], "found");
  EXPECT_EQ(line["file"], path);
  EXPECT_EQ(line["format"], c.loader);
  // 800 × 600 is WritePageFile's default size.
  EXPECT_EQ(line["width"], 800);
  EXPECT_EQ(line["height"], 600);
  // All three gray layouts, including 16-bit and alpha, should be reported as gray. Palette and
  // CMYK pages are generated in colour and must come out as rgb.
  const bool gray =
      c.layout == Layout::kGray || c.layout == Layout::kGray16 || c.layout == Layout::kGrayAlpha;
  EXPECT_EQ(line["mode"], gray ? "gray" : "rgb");
  EXPECT_EQ(line["alpha"], c.layout == Layout::kRgbAlpha || c.layout == Layout::kGrayAlpha);
  // A clear generated photo is expected at full confidence, within half a degree of the −6° it was
  // drawn at.
  EXPECT_EQ(line["confidence"], 255);
  EXPECT_NEAR(line["angle"].get<double>(), -6.0, 0.5);
  EXPECT_LT(CornerError(line, last_), 6.0) << line.dump();
}

// Seventeen cases: seven PNG, three JPEG, five TIFF and two WebP. The loader name differs from the
// extension for jpg (jpeg) and tif (tiff).
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(
        FormatCase{"png", Layout::kRgb, "png"}, FormatCase{"png", Layout::kGray, "png"},
        FormatCase{"png", Layout::kPalette, "png"}, FormatCase{"png", Layout::kRgb16, "png"},
        FormatCase{"png", Layout::kGray16, "png"}, FormatCase{"png", Layout::kRgbAlpha, "png"},
        FormatCase{"png", Layout::kGrayAlpha, "png"}, FormatCase{"jpg", Layout::kRgb, "jpeg"},
        FormatCase{"jpg", Layout::kGray, "jpeg"}, FormatCase{"jpg", Layout::kCmyk, "jpeg"},
        FormatCase{"tif", Layout::kRgb, "tiff"}, FormatCase{"tif", Layout::kGray, "tiff"},
        FormatCase{"tif", Layout::kCmyk, "tiff"}, FormatCase{"tif", Layout::kRgb16, "tiff"},
        FormatCase{"tif", Layout::kRgbAlpha, "tiff"}, FormatCase{"webp", Layout::kRgb, "webp"},
        FormatCase{"webp", Layout::kRgbAlpha, "webp"}),
    CaseName);

}  // namespace
}  // namespace FringeTest
