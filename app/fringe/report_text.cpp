// Text output for people.
#include "app/fringe/report_text.h"

#include <charconv>
#include <cstdio>

namespace Tool {

// std::to_chars with no format or precision writes the shortest text that reads back to the same
// double, and 64 characters hold any double, so the result needs no rounding choice.
std::string ExactNumber(double value) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}

namespace {

// One decimal place for outline points, which lie at whole or half pixels, so 103.5 prints as
// "103.5".
std::string Tenths(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Thousandths of a degree are far below what a scan can show; JSON keeps
// every digit.
std::string Degrees(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// The module's integer corners in its own order, then the angle to thousandths and the raw
// confidence.
std::string ModulePart(const PageModuleAnswer& a) {
  std::string text;
  for (const Corner& c : a.corners)
    text += " (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return text + ", angle " + Degrees(a.angle) + " deg, confidence " + std::to_string(a.confidence);
}

std::string PointsText(const std::array<OutlinePoint, 4>& points) {
  std::string text;
  for (const OutlinePoint& p : points) text += " (" + Tenths(p.x) + "," + Tenths(p.y) + ")";
  return text;
}

// A confidence of 0 means the module found no photo on this print's rectangle, so its corners are
// not shown.
std::string PrintModulePart(const PrintModuleAnswer& m) {
  if (m.confidence == 0) return " no photo";
  std::string text;
  for (const auto& c : m.corners)
    text += " (" + std::to_string(c[0]) + "," + std::to_string(c[1]) + ")";
  return text + ", angle " + ExactNumber(m.angle) + " deg, confidence " +
         std::to_string(m.confidence);
}

// One line per print, each followed by the module's answer on its rectangle.
std::string SeveralPhotos(const PageResult& r) {
  std::string line;
  const size_t n = r.photos.size();
  // Prints are numbered from 1, as in "photo 2 of 3".
  for (size_t i = 0; i < n; ++i) {
    const PagePhoto& p = r.photos[i];
    if (i > 0) line += "\n";
    line += r.file + ": photo " + std::to_string(i + 1) + " of " + std::to_string(n) + " at" +
            PointsText(p.refined.outline) + ", angle " + ExactNumber(p.refined.angle) + " deg, " +
            (p.overlapping ? "overlapping prints, " : "") + p.refined.status;
    line += "\n  module:" + PrintModulePart(p.module);
    if (p.refined.margin)
      line += "\n  picture inside a white margin:" + PointsText(p.refined.picture);
    if (!p.photoPath.empty()) line += "\n  photo:   " + p.photoPath;
  }
  // The outline path is added once, after every print, because the page has a single outline file
  // while each print has its own photo.
  if (!r.outlinePath.empty()) line += "\n  outline: " + r.outlinePath;
  return line;
}

}  // namespace

// Failed pages print nothing. Two or more prints take the several-photos form. Without refinement
// the module's corners are shown; with it, the refined outline comes first and the module's answer
// follows on its own line.
std::string TextLine(const PageResult& r) {
  if (r.status == PageStatus::kError) return "";
  if (r.photos.size() >= 2) return SeveralPhotos(r);
  std::string line;
  if (!r.refined.present) {
    if (r.status == PageStatus::kNotFound) return r.file + ": no photo found";
    line = r.file + ": photo at" + ModulePart(r.answer);
  } else {
    if (r.status == PageStatus::kNotFound) {
      line = r.file + ": no photo found";
      // Refinement turned down a photo the module reported, and its reason says why.
      if (r.answer.found) line += " (the module reported one: " + r.refined.reason + ")";
    } else {
      line = r.file + ": photo at" + PointsText(r.refined.outline) + ", angle " +
             Degrees(r.refined.angle) + " deg, " + r.refined.status;
      line += "\n  module:" + (r.answer.found ? ModulePart(r.answer) : std::string(" no photo"));
      if (r.refined.margin)
        line += "\n  picture inside a white margin:" + PointsText(r.refined.picture);
    }
    // Preparations are listed in both branches, even when no photo was found.
    for (const PagePreparation& p : r.refined.preparations) line += "\n  prepared: " + p.detail;
  }
  if (!r.outlinePath.empty()) line += "\n  outline: " + r.outlinePath;
  if (!r.photoPath.empty()) line += "\n  photo:   " + r.photoPath;
  return line;
}

}  // namespace Tool
