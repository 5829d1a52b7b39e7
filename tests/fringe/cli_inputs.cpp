// Input files of the command-line cases.
#include "tests/fringe/cli_inputs.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "synth/hard_pages.h"
#include "synth/multi_print_page.h"
#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/synth_files.h"
#include "tests/support/pages.h"

namespace FringeTest {
namespace {

namespace fs = std::filesystem;

// Opens in binary and truncates, so the bytes replace whatever the file held before; the cut kind
// relies on this to shorten a page it has just written.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the most significant byte first, the order PNG uses for lengths and sizes: 200000 gives
// the bytes 00 03 0D 40.
std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// One PNG chunk: the data length, then the type and the data, then a CRC-32 taken over the type
// and the data but not over the length.
std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian(static_cast<uint32_t>(data.size())) + body +
         BigEndian(static_cast<uint32_t>(crc));
}

// A PNG whose header promises width x height RGB pixels and holds almost none.
std::string PromisingPng(uint32_t width, uint32_t height) {
  // The IHDR body is the width and height in big-endian followed by five fixed bytes. The IDAT
  // chunk holds only eight fixed bytes, so a reader that trusts the header expects a huge image
  // with almost no data behind it.
  const std::string ihdr =
      BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
         PngChunk("IEND", "");
}

// A PDF of US-letter pages (612 x 792 points), each a light page with a dark
// rectangle (the "photo") turned by the page's angle about its centre.
std::string PdfWithPhotos(const std::vector<double>& angles) {
  // Object 1 is the catalog and object 2 the page tree, which stays empty until every kid is
  // known. Page i then takes object 3 + 2i and its content stream 4 + 2i, so angles {6, -9} give
  // pages 3 and 5 with contents 4 and 6.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (size_t i = 0; i < angles.size(); ++i) {
    const int page = 3 + 2 * static_cast<int>(i), content = page + 1;
    kids += std::to_string(page) + " 0 R ";
    const double a = angles[i] * M_PI / 180.0;
    std::ostringstream stream;
    // Fills the whole page at gray 0.92. Under a matrix that rotates by a and moves the origin to
    // the page centre (306, 396), it then fills a 300 x 200 rectangle centred there at gray 0.25;
    // q and Q keep that matrix from reaching past the rectangle.
    stream << "0.92 g 0 0 612 792 re f 0.25 g q " << std::cos(a) << " " << std::sin(a) << " "
           << -std::sin(a) << " " << std::cos(a) << " 306 396 cm -150 -100 300 200 re f Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(content) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(stream.str().size()) + " >>\nstream\n" +
                      stream.str() + "\nendstream");
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(angles.size()) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  // Each offset is taken before the object's "N 0 obj" header is appended, because the
  // cross-reference table points at that header.
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The free entry for object 0 comes first, so the table has one row more than there are objects,
  // matching /Size in the trailer.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // Each row is 20 characters with the offset padded to ten digits; the 24-byte buffer leaves
    // room for the terminator.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Compares the name with LayoutName of each of the eight layouts; an unknown name gives nullopt.
std::optional<Layout> LayoutNamed(const std::string& name) {
  for (Layout l : {Layout::kRgb, Layout::kGray, Layout::kPalette, Layout::kCmyk, Layout::kRgb16,
                   Layout::kGray16, Layout::kRgbAlpha, Layout::kGrayAlpha}) {
    if (name == LayoutName(l)) return l;
  }
  return std::nullopt;
}

// The page an entry "LAYOUT [ANGLE] [WxH] [blank]" names, and its layout.
Synth::PageRecipe RecipeOf(const std::string& entry, Layout& layout) {
  std::istringstream words(entry);
  std::string layoutName, word;
  words >> layoutName;
  const std::optional<Layout> named = LayoutNamed(layoutName);
  if (!named) throw std::invalid_argument("no layout " + layoutName);
  layout = *named;
  double angle = 8.0;
  int width = 800, height = 600;
  bool photo = true;
  // A word containing an x is read as a size, blank drops the photo, and any other word is an
  // angle, so "rgb -5 640x480 blank" gives rgb, angle -5, a 640 by 480 page and no photo.
  // std::stod throws on a word that is not a number, and a later word overrides an earlier one.
  while (words >> word) {
    if (word == "blank") {
      photo = false;
    } else if (word.find('x') != std::string::npos) {
      // If only the width parses, the height keeps its default of 600.
      std::sscanf(word.c_str(), "%dx%d", &width, &height);
    } else {
      angle = std::stod(word);
    }
  }
  Synth::PageRecipe recipe = photo ? AnalysisTest::PhotoPage(width, height, angle)
                                   : AnalysisTest::BlankPage(width, height);
  // Only the three gray layouts make a gray page; the two alpha layouts also get a page alpha of
  // 200.
  recipe.color =
      layout != Layout::kGray && layout != Layout::kGray16 && layout != Layout::kGrayAlpha;
  recipe.alpha = layout == Layout::kRgbAlpha || layout == Layout::kGrayAlpha;
  if (recipe.alpha) recipe.pageAlpha = 200;
  return recipe;
}

void WriteGeneratedPage(const std::string& path, const std::string& entry) {
  Layout layout{};
  const Synth::PageRecipe recipe = RecipeOf(entry, layout);
  WritePage(Synth::GeneratePage(recipe), path, layout);
}

// Draws the page a drawn kind names into path.
void DrawInput(const std::string& path, const std::string& kind) {
  // True when kind begins with prefix; rfind from position 0 looks only at that position.
  const auto starts = [&](const char* prefix) { return kind.rfind(prefix, 0) == 0; };
  if (kind == "album") {
    std::vector<vips::VImage> pages;
    for (double angle : {4.0, -7.0, 11.0}) {
      pages.push_back(ImageOf(Synth::GeneratePage(AnalysisTest::PhotoPage(800, 600, angle))));
    }
    // Joins the three pages one per row into a tall image; page-height set to one page's height
    // makes libvips write it as three TIFF pages.
    vips::VImage tiff = vips::VImage::arrayjoin(pages, vips::VImage::option()->set("across", 1));
    tiff.set("page-height", pages[0].height());
    tiff.write_to_file(path.c_str());
  } else if (starts("grid")) {
    // "gridblank" also starts with "grid", so it is told apart here. The seed is the number after
    // the first space: "grid 7" gives 7.
    const auto type = starts("gridblank") ? Synth::MultiKind::kBlank : Synth::MultiKind::kGrid;
    const auto seed = static_cast<uint32_t>(std::stoul(kind.substr(kind.find(' ') + 1)));
    WritePage(Synth::GenerateMultiPrintPage(Synth::MakeMultiPrintRecipe(type, seed)).page, path,
              Layout::kRgb);
  } else if (kind == "tagged") {
    ImageOf(Synth::GeneratePage(AnalysisTest::PhotoPage(800, 600, 8.0)))
        .icc_transform("srgb", vips::VImage::option()->set("input_profile", "srgb"))
        .jpegsave(path.c_str());
  } else if (starts("hard ")) {
    char hardKind[32] = {};
    unsigned seed = 0;
    int width = 0, height = 0;
    // %31s leaves room for the terminator in hardKind; any field that does not parse keeps its
    // zero.
    std::sscanf(kind.c_str(), "hard %31s %u %dx%d", hardKind, &seed, &width, &height);
    const Synth::HardPage hard = Synth::GenerateHardPage(
        Synth::MakeHardPageRecipe(Synth::HardKindFromName(hardKind).value(), seed, width, height));
    WritePage(hard.page, path, hard.recipe.color ? Layout::kRgb : Layout::kGray);
  } else if (starts("cut ")) {
    // Writes the whole page, then keeps the first half of its bytes, so a 10001-byte file becomes
    // 5000 bytes.
    WriteGeneratedPage(path, kind.substr(4));
    const std::string bytes = ReadFile(path);
    WriteBytes(path, bytes.substr(0, bytes.size() / 2));
  } else {
    WriteGeneratedPage(path, kind);
  }
}

// Drawn pages are made once per build of this program and copied into each
// case that names them: many rows read the same page, and drawing and
// compressing it again cost more than the row's own runs under the sanitizers.
// A build's pages sit in a folder named for its program file; older builds'
// folders are removed.
fs::path DrawnInputFolder() {
  // Runs once per process. The stamp joins the program's file name, size and modification time, so
  // a rebuilt program gets a fresh folder.
  static const fs::path folder = [] {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string stamp = self.filename().string() + "-" + std::to_string(fs::file_size(self)) +
                              "-" +
                              std::to_string(fs::last_write_time(self).time_since_epoch().count());
    const fs::path root = FRINGE_TEST_DRAWN_INPUTS;
    std::error_code ec;
    for (const auto& old : fs::directory_iterator(root, ec)) {
      const std::string name = old.path().filename().string();
      // Removes only folders of this same program that carry another stamp. Errors go to ec and
      // are ignored.
      if (name != stamp && name.rfind(self.filename().string() + "-", 0) == 0) {
        fs::remove_all(old.path(), ec);
      }
    }
    fs::create_directories(root / stamp);
    return root / stamp;
  }();
  return folder;
}

// The drawn page of kind in the format of extension, drawn on first use into
// a file of this process and then renamed, so that cases running side by side
// never read half a page.
fs::path DrawnInput(const std::string& kind, const std::string& extension) {
  // Spaces become underscores and the extension is part of the key, so "rgb 12" drawn as a .png is
  // stored as rgb_12.png, apart from its JPEG form.
  std::string key = kind + extension;
  std::replace(key.begin(), key.end(), ' ', '_');
  const fs::path page = DrawnInputFolder() / key;
  if (!fs::exists(page)) {
    // The draft name starts with this process's id, so two processes drawing the same page write
    // separate files, and rename puts a whole file in place.
    const fs::path draft = DrawnInputFolder() / (std::to_string(::getpid()) + "-" + key);
    DrawInput(draft, kind);
    fs::rename(draft, page);
  }
  return page;
}

}  // namespace

void MakeInput(const ScratchFolder& folder, const std::string& entry,
               std::map<std::string, Corners>& truth) {
  EnsureVips();
  // Splits at the first '=', so the kind may itself contain '=' while the path may not.
  const size_t equals = entry.find('=');
  const std::string name = entry.substr(0, equals), kind = entry.substr(equals + 1);
  const std::string path = folder / name;
  fs::create_directories(fs::path(path).parent_path());
  const auto starts = [&](const char* prefix) { return kind.rfind(prefix, 0) == 0; };
  if (kind == "sample") {
    fs::copy_file(FRINGE_TEST_SOURCE_DIR "/samples/scan.jpg", path);
  } else if (starts("copy:")) {
    fs::copy_file(folder / kind.substr(5), path);
  } else if (starts("text:")) {
    WriteBytes(path, kind.substr(5));
  } else if (kind == "noise") {
    std::string noise;
    uint32_t x = 12345;
    // Takes the top 8 bits of a 32-bit linear congruential state from a fixed seed, so the bytes
    // are the same on every run.
    for (int i = 0; i < 20000; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    WriteBytes(path, noise);
  } else if (starts("link:")) {
    fs::create_symlink(kind.substr(5), path);
  } else if (starts("dirlink:")) {
    fs::create_directory_symlink(kind.substr(8), path);
  } else if (kind == "dir") {
    fs::create_directories(path);
  } else if (kind == "bomb") {
    WriteBytes(path, PromisingPng(200000, 200000));
  } else if (kind == "wide") {
    // draw_rect paints in place, hence the copy into memory. The block of value 40 on the 230 page
    // spans x 15000 to 25000 and y 5 to 35.
    vips::VImage wide = vips::VImage::black(40000, 40).new_from_image(230.0).copy_memory();
    wide.draw_rect({40}, 15000, 5, 10000, 30, vips::VImage::option()->set("fill", true));
    wide.write_to_file(path.c_str());
  } else if (kind == "pdf") {
    WriteBytes(path, PdfWithPhotos({6.0, -9.0}));
  } else if (kind == "program" || kind == "module") {
    fs::copy_file(kind == "program" ? FringeProgram() : FringeModule(), path);
  } else {
    // The extension of the entry's name chooses both the format of the drawn file and its cache
    // key.
    fs::copy_file(DrawnInput(kind, fs::path(name).extension().string()), path);
    Layout layout{};
    // Only kinds whose first word is a layout get true corners; cut, grid, hard and the others do
    // not. The recipe is rebuilt from the entry because the file may have come from the cache, and
    // a blank page has no photo and so no truth entry.
    if (LayoutNamed(kind.substr(0, kind.find(' ')))) {
      const Synth::PageRecipe recipe = RecipeOf(kind, layout);
      if (recipe.photo) truth[name] = Synth::PhotoCorners(*recipe.photo);
    }
  }
}

}  // namespace FringeTest
