// Comparing the run that wrote a results line with the run now asked for.
#include "app/fringe/run_record.h"

#include <filesystem>

#include <nlohmann/json.hpp>

namespace Tool {

namespace {

// The absolute path is used when it can be formed, otherwise the path as given. Lexical
// normalizing makes "out/./x" and "out/x" compare equal.
std::string AbsoluteFolder(const std::string& dir) {
  if (dir.empty()) return "";
  std::error_code ec;
  const auto abs = std::filesystem::absolute(dir, ec);
  return (ec ? std::filesystem::path(dir) : abs).lexically_normal().string();
}

std::string Shown(const nlohmann::json& value) {
  return value.is_null() ? "nothing"
                         : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The first setting that differs, as "NAME was A, now B".
std::string SettingChange(const nlohmann::json& was, const nlohmann::json& now) {
  // Keys present now are checked in their current order, and the second loop catches keys that
  // were dropped. For example, {"quality":90} against {"quality":85} gives "quality was 90, now
  // 85".
  for (const auto& [key, value] : now.items()) {
    const nlohmann::json old = was.is_object() && was.contains(key) ? was.at(key) : nullptr;
    if (old != value) return key + " was " + Shown(old) + ", now " + Shown(value);
  }
  for (const auto& [key, value] : was.items()) {
    if (!now.contains(key)) return key + " was " + Shown(value) + ", now nothing";
  }
  return "";
}

}  // namespace

// Only settings that affect what a page writes are recorded. For example, photo_format and margin
// appear only when photos are written. The output folder is empty when nothing is written, so a
// change of folder does not force detection-only runs to redo pages.
nlohmann::json RunRecord(const Options& o) {
  const PageSettings& s = o.page;
  const bool writes = s.outputs.outline || s.outputs.photo;
  nlohmann::json settings = {{"refine", s.refine},
                             {"max_side", s.maxSide},
                             {"max_pixels", s.maxPixels},
                             {"pdf_dpi", s.pdfDpi}};
  if (writes) {
    settings["picture_edge"] = s.pictureEdge;
    settings["quality"] = s.quality;
  }
  if (s.outputs.outline) settings["outline_format"] = s.outlineFormat;
  if (s.outputs.photo) {
    settings["photo_format"] = s.photoFormat;
    settings["margin"] = s.margin;
    settings["eight_bit"] = s.eightBit;
  }
  return {{"command", o.command},
          {"output", writes ? AbsoluteFolder(s.outputDir) : ""},
          {"settings", settings}};
}

// The checks run in order: missing record, command, output folder, settings, last write failure,
// then files on disk. The first reason found is returned.
std::string RedoReason(const nlohmann::json& recorded, const nlohmann::json& current,
                       const PageResult& result) {
  if (!recorded.is_object()) return "recorded without the settings that made it";
  const std::string was = recorded.value("command", ""), now = current.value("command", "");
  if (was != now) return "recorded by 'fringe " + was + "', not 'fringe " + now + "'";
  if (recorded.value("output", "") != current.value("output", "")) {
    return "recorded for output folder " + recorded.value("output", "");
  }
  const std::string change = SettingChange(recorded.value("settings", nlohmann::json::object()),
                                           current.value("settings", nlohmann::json::object()));
  if (!change.empty()) return "recorded with other settings (" + change + ")";
  if (result.status == PageStatus::kError && result.errorKind == ErrorKind::kOutput) {
    return "its files could not be written last time";
  }
  // exists reports false when it cannot check the path, so such a file is treated as missing.
  for (const std::string* path : {&result.outlinePath, &result.photoPath}) {
    std::error_code ec;
    if (!path->empty() && !std::filesystem::exists(*path, ec)) return *path + " is missing";
  }
  return "";
}

}  // namespace Tool
