// Every page of every file: each page of a multi-page TIFF or PDF is a page of
// the batch named NAME.pN, PDF renders at --pdf-dpi, the formats libvips
// reads safely are accepted, the others refused naming the format and why,
// and "-" reads standard input.
#include <fstream>
#include <sstream>

#include <vips/vips8>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

// A PDF of US-letter pages (612 x 792 points), each a light page with a dark
// rectangle (the "photo") turned by the page's angle about its centre.
std::string PdfWithPhotos(const std::vector<double>& angles) {
  // Object 1 is the catalogue and object 2 the page tree, filled in once the kids are known, so
  // page i is object 3 + 2i and its content stream the next one: the second page (i = 1) is object
  // 5 with content 6.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (size_t i = 0; i < angles.size(); ++i) {
    const int page = 3 + 2 * static_cast<int>(i), content = page + 1;
    kids += std::to_string(page) + " 0 R ";
    // The content fills the page at gray 0.92, then draws at 0.25 a 300 x 200 rectangle centred on
    // the origin, under a rotation by the page's angle moved to the page centre (306, 396).
    const double a = angles[i] * M_PI / 180.0;
    std::ostringstream stream;
    stream << "0.92 g 0 0 612 792 re f 0.25 g q " << std::cos(a) << " " << std::sin(a) << " "
           << -std::sin(a) << " " << std::cos(a) << " 306 396 cm -150 -100 300 200 re f Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(content) + " 0 R >>");
    // /Length has to match the stream's bytes, so it is taken from the same string that is
    // written.
    objects.push_back("<< /Length " + std::to_string(stream.str().size()) + " >>\nstream\n" +
                      stream.str() + "\nendstream");
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(angles.size()) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Each offset is where "N 0 obj" begins, which the cross-reference table below must give
    // exactly.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The table starts at object 0, the head of the free list with generation 65535, so it holds one
  // entry more than there are objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // Every entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, " n " and a
    // newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // startxref gives the byte offset of the "xref" line that was recorded before the table was
  // appended.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

using PagesTest = CliTest;

TEST_F(PagesTest, EveryPageOfATiffIsAPageOfTheBatch) {
  std::vector<vips::VImage> pages;
  for (double angle : {4.0, -7.0, 11.0}) {
    // Each page is loaded into memory before the next write to p.png replaces that file.
    pages.push_back(vips::VImage::new_from_file(WritePageFile("p.png", Layout::kRgb, angle).c_str())
                        .copy_memory());
  }
  // Stacking the pages one above another and setting page-height makes the TIFF writer store each
  // band of that height as its own page.
  vips::VImage tiff = vips::VImage::arrayjoin(pages, vips::VImage::option()->set("across", 1));
  tiff.set("page-height", pages[0].height());
  tiff.write_to_file((tmp_ / "album.tif").c_str());
  const RunOutcome r = Fringe({"draw", "--json", tmp_ / "album.tif", "-o", tmp_ / "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.JsonLines();
  ASSERT_EQ(lines.size(), 3u) << r.out;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(lines[k - 1]["page"], k);
    EXPECT_EQ(lines[k - 1]["status"], "found");
    // Each page keeps one page's height, not the height of the three stacked pages.
    EXPECT_EQ(lines[k - 1]["height"], pages[0].height());
    EXPECT_TRUE(
        std::filesystem::exists(tmp_ / ("out/album.p" + std::to_string(k) + ".outline.jpg")));
  }
}

TEST_F(PagesTest, PdfPagesRenderAtTheChosenResolution) {
  std::ofstream(tmp_ / "album.pdf", std::ios::binary) << PdfWithPhotos({6.0, -9.0});
  struct Row {
    std::vector<std::string> extra;
    int width;  // 8.5 inches at the resolution
  };
  // Each row gives 8.5 inches at the resolution: 300 dpi by default gives 2550 pixels, and
  // --pdf-dpi 100 gives 850.
  for (const Row& row : std::vector<Row>{{{}, 2550}, {{"--pdf-dpi", "100"}, 850}}) {
    std::vector<std::string> args = {"detect", "--json", tmp_ / "album.pdf"};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    const RunOutcome r = Fringe(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto lines = r.JsonLines();
    ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(lines[k]["format"], "pdf");
      EXPECT_EQ(lines[k]["page"], k + 1);
      EXPECT_EQ(lines[k]["width"], row.width);
      EXPECT_EQ(lines[k]["status"], "found");
    }
    // The second page's rectangle is turned by -9 degrees, and the refined angle must come within
    // half a degree of that.
    EXPECT_NEAR(lines[1]["refined"]["angle"].get<double>(), -9.0, 0.5) << lines[1];
  }
}

TEST_F(PagesTest, SafeFormatsAreReadAndUnsafeOnesRefusedByName) {
  const vips::VImage page =
      vips::VImage::new_from_file(WritePageFile("page.png", Layout::kRgb, 5.0).c_str());
  // The writer is chosen from the extension, which includes libvips' own .v format; BMP and TGA go
  // through the ImageMagick writer.
  page.write_to_file((tmp_ / "page.ppm").c_str());
  page.write_to_file((tmp_ / "page.jp2").c_str());
  page.write_to_file((tmp_ / "page.v").c_str());
  for (const char* format : {"bmp", "tga"}) {
    page.magicksave((tmp_ / (std::string("page.") + format)).c_str(),
                    vips::VImage::option()->set("format", format));
  }
  std::ofstream(tmp_ / "page.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" )"
                                   << R"(height="9"><rect width="9" height="9"/></svg>)";
  struct Row {
    const char* file;
    int exitCode;
    const char* said;  // the start of the JSON format field, or on standard error
  };
  const std::vector<Row> rows = {
      {"page.ppm", 0, "ppm"},
      {"page.jp2", 0, "jp2k"},
      {"page.bmp", 0, "magick"},
      {"page.tga", 0, "magick"},
      {"page.v", 2, "VIPS files are refused: its files are mapped into memory"},
      {"page.svg", 2, "SVG files are refused"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const RunOutcome r = Fringe({"detect", "--json", tmp_ / row.file});
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    if (row.exitCode == 0) {
      // rfind(said, 0) is 0 only when the format field begins with said, so "magick" also matches
      // any longer loader name.
      EXPECT_EQ(OnlyLine(r)["format"].get<std::string>().rfind(row.said, 0), 0u) << r.out;
    } else {
      EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    }
  }
}

TEST_F(PagesTest, StandardInputIsAPage) {
  const std::string page = WritePageFile("page.png", Layout::kRgb, 5.0);
  // The run goes through a shell so that standard input can be redirected from the page, and exec
  // makes the exit code fringe's own. "-" names standard input, which gets the output name stdin.
  const std::string command = "exec '" + FringeProgram() + "' crop --json --module '" +
                              FringeModule() + "' - -o '" + std::string(tmp_ / "out") + "' < '" +
                              page + "'";
  const RunOutcome r = RunFringe({"-c", command}, "", "/bin/sh");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json line = OnlyLine(r);
  EXPECT_EQ(line["file"], "-");
  EXPECT_EQ(line["status"], "found");
  EXPECT_TRUE(std::filesystem::exists(tmp_ / "out/stdin.photo.png")) << r.out;
}

}  // namespace
}  // namespace FringeTest
