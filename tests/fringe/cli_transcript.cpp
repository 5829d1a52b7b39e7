// Transcripts of command-line cases.
#include "tests/fringe/cli_transcript.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <vips/vips8>

#include "tests/fringe/support/program_run.h"

namespace FringeTest {
namespace {

// Renders the CRC-32 of the bytes, seeded with 0, as eight lowercase hex digits, so 0x1c291ca3
// prints as 1c291ca3.
std::string Crc(const void* data, size_t size) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lx",
                crc32(0, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
  return text;
}

std::string ImageSummary(const std::string& path, const std::string& bytes) {
  const vips::VImage image = vips::VImage::new_from_file(path.c_str());
  // Width, height, bands and the band format's enum nick, giving for example "640x480, 3 bands,
  // uchar".
  std::string s = std::to_string(image.width()) + "x" + std::to_string(image.height()) + ", " +
                  std::to_string(image.bands()) + " bands, " +
                  vips_enum_nick(VIPS_TYPE_BAND_FORMAT, image.format());
  // Only 16-bit unsigned images report their largest sample, truncated to int.
  if (image.format() == VIPS_FORMAT_USHORT) s += ", max " + std::to_string(int(image.max()));
  // The profile's CRC is added only when the image carries the icc-profile-data field.
  if (image.get_typeof("icc-profile-data") != 0) {
    size_t size = 0;
    const void* profile = image.get_blob("icc-profile-data", &size);
    s += ", icc " + Crc(profile, size);
  }
  // The final CRC covers the file bytes read by the caller, not the decoded pixels.
  return s + ", crc " + Crc(bytes.data(), bytes.size());
}

}  // namespace

nlohmann::json OutputLines(const std::string& out, const ScratchFolder& folder) {
  nlohmann::json lines = nlohmann::json::array();
  std::istringstream in(out);
  const std::string tmp = folder.Path().string();
  for (std::string line; std::getline(in, line);) {
    // Every occurrence of the folder path is replaced, so transcripts do not depend on where the
    // scratch folder was created.
    for (size_t at; (at = line.find(tmp)) != std::string::npos;)
      line.replace(at, tmp.size(), "<tmp>");
    // With exceptions off, a line that is not JSON parses to a discarded value, which fails
    // is_object and is kept as text.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) {
      j.erase("times_ms");
      lines.push_back(j);
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

nlohmann::json WrittenFiles(const ScratchFolder& folder, const std::set<std::string>& inputs) {
  nlohmann::json files = nlohmann::json::object();
  // Recursion reaches subfolders; each name is the full path with the folder prefix and its
  // separator cut off.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Path())) {
    // Not fs::relative: it looks through links, and one case has a link to itself.
    const std::string name = e.path().string().substr(folder.Path().string().size() + 1);
    // fringe writes files alone; links are the cases' own.
    if (e.is_symlink() || e.is_directory() || inputs.count(name) != 0) continue;
    const std::string bytes = ReadFile(e.path().string()), ext = e.path().extension().string();
    if (ext == ".jsonl") {
      // Lines of a parallel batch come in the order pages finish.
      std::vector<nlohmann::json> lines = OutputLines(bytes, folder);
      // Sorting by serialized text gives the same order however the pages finished.
      std::sort(lines.begin(), lines.end(),
                [](const auto& a, const auto& b) { return a.dump() < b.dump(); });
      files[name] = lines;
    } else if (ext == ".png" || ext == ".jpg" || ext == ".tif" || ext == ".webp") {
      files[name] = ImageSummary(e.path().string(), bytes);
    } else {
      // Files with any other extension are summarized by size alone.
      files[name] = std::to_string(bytes.size()) + " bytes";
    }
  }
  return files;
}

nlohmann::json Rounded(const nlohmann::json& j) {
  if (j.is_number_float()) {
    char text[32];
    // %.10g keeps 10 significant digits, so 0.12345678901234 becomes "0.123456789", which is then
    // parsed back as a double.
    std::snprintf(text, sizeof text, "%.10g", j.get<double>());
    return std::stod(text);
  }
  // Integers, strings, booleans and null pass through unchanged.
  if (!j.is_structured()) return j;
  nlohmann::json out = j;
  // Each array element or object value of the copy is rounded recursively.
  for (auto& item : out.items()) item.value() = Rounded(item.value());
  return out;
}

}  // namespace FringeTest
