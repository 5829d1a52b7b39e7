// JSON form of page results and page settings.
#include "app/fringe/result_json.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/fringe/file_name_text.h"

namespace Tool {

namespace {

// The return after the switch covers a value outside the three named ones.
const char* StatusName(PageStatus s) {
  switch (s) {
    case PageStatus::kFound:
      return "found";
    case PageStatus::kNotFound:
      return "not_found";
    case PageStatus::kError:
      return "error";
  }
  return "error";
}

// An unknown name throws, so a damaged line is rejected instead of being read as some status.
PageStatus StatusFromName(const std::string& s) {
  if (s == "found") return PageStatus::kFound;
  if (s == "not_found") return PageStatus::kNotFound;
  if (s == "error") return PageStatus::kError;
  throw std::runtime_error("unknown status \"" + s + "\"");
}

// Only these three kind names are accepted, and any other throws.
ErrorKind KindFromName(const std::string& s) {
  if (s == "bad_input") return ErrorKind::kBadInput;
  if (s == "output") return ErrorKind::kOutput;
  if (s == "internal") return ErrorKind::kInternal;
  throw std::runtime_error("unknown error kind \"" + s + "\"");
}

}  // namespace

// ordered_json keeps insertion order, so file, page and status lead. The page number appears only
// when above 0, and the error fields only for failed pages.
nlohmann::ordered_json ToJson(const PageResult& r) {
  nlohmann::ordered_json j;
  j["file"] = FileNameText(r.file);
  if (!IsValidUtf8(r.file)) j["file_escaped"] = true;
  if (r.page > 0) j["page"] = r.page;
  j["status"] = StatusName(r.status);
  if (r.status == PageStatus::kError) {
    j["error"] = r.error;
    j["error_kind"] = ErrorKindName(r.errorKind);
  }
  // ResultFromJson uses the presence of "width" to decide whether to read this whole block back.
  if (r.width > 0) {  // the page was decoded and the module ran
    j["width"] = r.width;
    j["height"] = r.height;
    j["mode"] = r.gray ? "gray" : "rgb";
    j["alpha"] = r.alpha;
    j["format"] = r.format;
    j["confidence"] = r.answer.confidence;
    // nlohmann writes the shortest text that reads back to the same double.
    j["angle"] = r.answer.angle;
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const Corner& c : r.answer.corners) corners.push_back({c.x, c.y});
    j["corners"] = corners;
    // Left out at 1.0, which is the default ResultFromJson uses when the key is absent.
    if (r.answer.detectScale != 1.0) j["detect_scale"] = r.answer.detectScale;
    if (!r.outlinePath.empty()) j["outline"] = r.outlinePath;
    if (!r.photoPath.empty()) j["photo"] = r.photoPath;
    if (r.refined.present) j["refined"] = ToJson(r.refined);
    // The module's answer is written both at the top level and under "module", sharing the same
    // corners array.
    j["module"] = {
        {"confidence", r.answer.confidence}, {"angle", r.answer.angle}, {"corners", corners}};
    if (!r.photos.empty()) j["photos"] = ToJson(r.photos);
    j["times_ms"] = {
        {"decode", r.times.decodeMs}, {"detect", r.times.detectMs}, {"write", r.times.writeMs}};
    // The refinement times go under times_ms rather than inside "refined", and ResultFromJson
    // reads them back from there.
    if (r.refined.present) {
      j["times_ms"]["prepare"] = r.refined.prepareMs;
      j["times_ms"]["refine"] = r.refined.refineMs;
    }
  }
  return j;
}

// An indent of -1 writes one line. The replace handler substitutes invalid UTF-8 bytes instead of
// throwing during the dump.
std::string JsonLine(const PageResult& result) {
  return ToJson(result).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string AsJsonText(const std::string& name) {
  return FileNameText(name);
}

// Required keys are read with at(), which throws when a key is missing, and get<>() throws on a
// wrong type.
PageResult ResultFromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  PageResult r;
  r.file = j.at("file").get<std::string>();
  r.page = j.value("page", 0);
  r.status = StatusFromName(j.at("status").get<std::string>());
  if (r.status == PageStatus::kError) {
    r.error = j.at("error").get<std::string>();
    r.errorKind = KindFromName(j.at("error_kind").get<std::string>());
  }
  if (j.contains("width")) {
    r.width = j.at("width").get<int32_t>();
    r.height = j.at("height").get<int32_t>();
    r.gray = j.at("mode").get<std::string>() == "gray";
    r.alpha = j.at("alpha").get<bool>();
    r.format = j.at("format").get<std::string>();
    r.answer.confidence = j.at("confidence").get<int32_t>();
    // The JSON carries no found flag, so it is derived from the confidence: 0 reads back as not
    // found.
    r.answer.found = r.answer.confidence > 0;
    r.answer.angle = j.at("angle").get<double>();
    const auto& corners = j.at("corners");
    // Exactly four corners are required, each read as an [x, y] pair of integers.
    if (!corners.is_array() || corners.size() != 4) throw std::runtime_error("corners: need 4");
    for (size_t i = 0; i < 4; ++i) {
      r.answer.corners[i] = {corners[i].at(0).get<int32_t>(), corners[i].at(1).get<int32_t>()};
    }
    r.answer.detectScale = j.value("detect_scale", 1.0);
    r.outlinePath = j.value("outline", "");
    r.photoPath = j.value("photo", "");
    const auto& t = j.at("times_ms");
    r.times = {t.at("decode").get<double>(), t.at("detect").get<double>(),
               t.at("write").get<double>()};
    if (j.contains("refined")) {
      r.refined = RefinedFromJson(j.at("refined"));
      // The refinement times live under times_ms, and each defaults to 0 when absent.
      r.refined.prepareMs = t.value("prepare", 0.0);
      r.refined.refineMs = t.value("refine", 0.0);
    }
    if (j.contains("photos")) r.photos = PhotosFromJson(j.at("photos"));
  }
  return r;
}

nlohmann::json ToJson(const PageSettings& s) {
  return {{"outline", s.outputs.outline},
          {"photo", s.outputs.photo},
          {"output_dir", s.outputDir},
          {"outline_format", s.outlineFormat},
          {"photo_format", s.photoFormat},
          {"quality", s.quality},
          {"margin", s.margin},
          {"max_side", s.maxSide},
          {"max_pixels", s.maxPixels},
          {"refine", s.refine},
          {"picture_edge", s.pictureEdge},
          {"pdf_dpi", s.pdfDpi},
          {"eight_bit", s.eightBit},
          {"single", s.single},
          {"photos_hint", s.photosHint}};
}

PageSettings SettingsFromJson(const nlohmann::json& j) {
  PageSettings s;
  s.outputs.outline = j.at("outline").get<bool>();
  s.outputs.photo = j.at("photo").get<bool>();
  s.outputDir = j.at("output_dir").get<std::string>();
  s.outlineFormat = j.at("outline_format").get<std::string>();
  s.photoFormat = j.at("photo_format").get<std::string>();
  s.quality = j.at("quality").get<int>();
  s.margin = j.at("margin").get<int>();
  s.maxSide = j.at("max_side").get<int32_t>();
  s.maxPixels = j.at("max_pixels").get<uint64_t>();
  s.refine = j.value("refine", true);
  s.pictureEdge = j.value("picture_edge", false);
  s.pdfDpi = j.value("pdf_dpi", s.pdfDpi);
  s.eightBit = j.value("eight_bit", false);
  s.single = j.value("single", false);
  s.photosHint = j.value("photos_hint", 0);
  return s;
}

}  // namespace Tool
