// fringe reports exactly what the stand-in host's own Detect reports for the
// same frame: corners and confidence from the 'fRNG' record, the angle from
// the descriptor, to the last bit.
#include <cstring>

#include "app/fringe/page_loader.h"
#include "standin/detect.h"
#include "tests/fringe/cli_fixture.h"
#include "tests/support/bits.h"

namespace FringeTest {
namespace {

using TestSupport::Bits;

// Borrows the decoded page's pixels and row stride into a view that Detect can read, with no copy
// made here, so `page` must outlive the view.
Standin::PageView ViewOf(const Tool::DecodedPage& page) {
  return {page.width, page.height, page.channels, page.alpha, page.Pixels(), page.RowBytes()};
}

// Checks fringe's JSON line against the host's answer; the record stores each corner as y then x,
// so corner k's x is record[2k+1] and its y is record[2k], and record[8] is the confidence.
void ExpectSameAnswer(const nlohmann::json& line, const Standin::Detection& d) {
  ASSERT_TRUE(d.error.empty()) << d.error;
  ASSERT_TRUE(d.recordPresent);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(line["corners"][k][0], d.record[2 * k + 1]) << "corner " << k << " x";
    EXPECT_EQ(line["corners"][k][1], d.record[2 * k]) << "corner " << k << " y";
  }
  EXPECT_EQ(line["confidence"], d.record[8]);
  // With confidence 0 the descriptor is not checked, nor is the angle.
  if (d.record[8] != 0) {
    ASSERT_TRUE(d.descriptorPresent);
    EXPECT_EQ(d.confidence, d.record[8]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.points[i], d.record[i]);
    // Compares the angles through Bits, not as doubles, so any difference in the last bit fails.
    EXPECT_EQ(Bits(line["angle"].get<double>()), Bits(d.angle)) << line.dump();
  }
}

std::string LayoutCaseName(const ::testing::TestParamInfo<Layout>& p) {
  return LayoutName(p.param);
}

class AgreementTest : public CliTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(AgreementTest, ProgramAndHostGiveTheSameAnswerForTheSameFrame) {
  const Layout layout = GetParam();
  auto module = Standin::Module::Load(FringeModule(), true);
  for (double angle : {-13.0, 2.5, 21.0}) {
    SCOPED_TRACE(angle);
    // CMYK pages are written as JPEG and every other layout as PNG.
    const std::string ext = layout == Layout::kCmyk ? "jpg" : "png";
    const std::string path = WritePageFile("page." + ext, layout, angle);
    const RunOutcome r = RunFringe({"detect", "--json", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json line = OnlyLine(r);

    const Tool::DecodedPage page = Tool::LoadPage(path, {1u << 30, 0});
    ExpectSameAnswer(line, Standin::Detect(*module, ViewOf(page)));

    // CMYK goes through JPEG and palette pages are excluded too, so only the other layouts can be
    // compared byte for byte.
    const bool exact = layout != Layout::kCmyk && layout != Layout::kPalette;
    if (exact) {
      // Lossless layouts decode to the very bytes that were generated (16-bit
      // samples keep their high byte), so the host sees the generated page.
      ASSERT_EQ(page.image.bands(), last_.channels);
      // Samples every 37th row; a 600-row page checks rows 0, 37, …, 592, which is 17 rows. Only
      // width × channels bytes are compared, so any padding past that in the decoded rows is
      // ignored.
      for (int y = 0; y < page.height; y += 37) {
        ASSERT_EQ(
            std::memcmp(page.Pixels() + y * page.RowBytes(),
                        last_.pixels.data() + static_cast<size_t>(y) * last_.width * last_.channels,
                        static_cast<size_t>(last_.width) * last_.channels),
            0)
            << "row " << y;
      }
      // Runs the host again on the generated bytes themselves, packed with no padding, so that an
      // answer from the loaded page which matched only by chance would show here.
      const Standin::PageView raw{
          last_.width,         last_.height,
          page.channels,       page.alpha,
          last_.pixels.data(), static_cast<std::ptrdiff_t>(last_.width) * last_.channels};
      ExpectSameAnswer(line, Standin::Detect(*module, raw));
    }
  }
}

// One suite instance per layout, named by LayoutCaseName.
INSTANTIATE_TEST_SUITE_P(Layouts, AgreementTest,
                         ::testing::Values(Layout::kRgb, Layout::kGray, Layout::kRgb16,
                                           Layout::kGray16, Layout::kRgbAlpha, Layout::kGrayAlpha,
                                           Layout::kPalette, Layout::kCmyk),
                         LayoutCaseName);

}  // namespace
}  // namespace FringeTest
