// Depth: a 16-bit scan gives a 16-bit photo where the format holds 16 bits
// (PNG, TIFF), an 8-bit one in JPEG or when --eight-bit asks; an 8-bit scan
// always gives 8 bits.
#include <vips/vips8>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

using DepthTest = CliTest;

TEST_F(DepthTest, PhotosKeepTheScansDepthWhereTheFormatHoldsIt) {
  struct Row {
    Layout layout;
    std::vector<std::string> extra;
    const char* photo;  // below the output folder
    VipsBandFormat format;
  };
  const std::vector<Row> rows = {
      {Layout::kRgb16, {}, "rgb16.photo.png", VIPS_FORMAT_USHORT},
      {Layout::kGray16, {}, "gray16.photo.png", VIPS_FORMAT_USHORT},
      {Layout::kRgb16, {"--format", "tif"}, "rgb16.photo.tif", VIPS_FORMAT_USHORT},
      {Layout::kRgb16, {"--format", "jpg"}, "rgb16.photo.jpg", VIPS_FORMAT_UCHAR},
      {Layout::kRgb16, {"--eight-bit"}, "rgb16.photo.png", VIPS_FORMAT_UCHAR},
      {Layout::kRgb, {"--format", "png"}, "rgb.photo.png", VIPS_FORMAT_UCHAR},
  };
  for (const Row& row : rows) {
    const std::string name = LayoutName(row.layout);
    SCOPED_TRACE(name + " " + row.photo);
    std::filesystem::remove_all(tmp_ / "out");
    const std::string page = WritePageFile(name + ".png", row.layout, 7.0);
    std::vector<std::string> args = {"crop", page, "-o", tmp_ / "out"};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    const RunOutcome r = Fringe(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string photoPath = tmp_ / (std::string("out/") + row.photo);
    const vips::VImage photo = vips::VImage::new_from_file(photoPath.c_str());
    EXPECT_EQ(photo.format(), row.format);
    // 16-bit samples span the 16-bit range (the page's white is 65535-ish).
    if (row.format == VIPS_FORMAT_USHORT) {
      EXPECT_GT(photo.max(), 255.0);
    }
  }
}

}  // namespace
}  // namespace FringeTest
