// Generated multi-print pages and real scans with measured outlines.
#include "app/accuracy/multi_cases.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Accuracy {
namespace {

// Both a missing file and a JSON parse error come back as std::runtime_error carrying the path.
nlohmann::json ReadTruth(const std::string& folder) {
  const std::string path = folder + "/truth.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace

// The name joins the kind and the seed, so seed 7 gives "multi-<kind>-7". Each print's paper
// corners become its truth, with its overlapping flag kept.
MultiCase GeneratedMultiCase(const Synth::MultiPrintRecipe& recipe) {
  const Synth::MultiPrintPage generated = Synth::GenerateMultiPrintPage(recipe);
  MultiCase c;
  c.kind = std::string(Synth::MultiKindName(recipe.kind));
  c.name = "multi-" + c.kind + "-" + std::to_string(recipe.seed);
  c.page.width = generated.page.width;
  c.page.height = generated.page.height;
  c.page.channels = generated.page.channels;
  c.page.pixels = generated.page.pixels;
  for (const Synth::TruePrint& t : generated.prints) {
    PrintTruth truth;
    for (size_t k = 0; k < 4; ++k) truth.corners[k] = {t.paper[k][0], t.paper[k][1]};
    truth.overlapping = t.overlapping;
    c.prints.push_back(truth);
  }
  return c;
}

// Names come back in the order truth.json lists them.
std::vector<std::string> RealScanNames(const std::string& folder) {
  std::vector<std::string> names;
  const nlohmann::json truth = ReadTruth(folder);
  for (const auto& scan : truth.at("scans")) names.push_back(scan.at("file").get<std::string>());
  return names;
}

// The truth file is read again on every call, and the first scan whose file matches is used.
MultiCase RealScanCase(const std::string& folder, const std::string& file) {
  const nlohmann::json listed = ReadTruth(folder);
  for (const auto& scan : listed.at("scans")) {
    if (scan.at("file").get<std::string>() != file) continue;
    MultiCase c;
    c.name = file;
    // With no underscore, find returns npos and the kind is the whole file name. "flatbed_03.jpg"
    // gives "flatbed".
    c.kind = file.substr(0, file.find('_'));
    c.page = LoadPage(folder + "/" + scan.at("file").get<std::string>());
    for (const auto& print : scan.at("prints")) {
      const auto& outline = print.at("outline");
      PrintTruth truth;
      // Pixel centres at whole numbers there, pixel corners here.
      for (size_t k = 0; k < 4; ++k)
        truth.corners[k] = {outline.at(k).at(0).get<double>() + 0.5,
                            outline.at(k).at(1).get<double>() + 0.5};
      c.prints.push_back(truth);
    }
    return c;
  }
  // Reached only when no listed scan has this file name.
  throw std::runtime_error(folder + "/truth.json: no scan named " + file);
}

}  // namespace Accuracy
