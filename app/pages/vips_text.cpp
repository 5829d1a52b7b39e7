// libvips error texts, cleaned for one-line messages.
#include "app/pages/vips_text.h"

#include <sstream>

namespace Tool {

// Joins the non-blank lines of the error text with "; ", after trimming trailing spaces and
// carriage returns. For example, "a\r\n\nb " gives "a; b".
std::string VipsReason(const vips::VError& error) {
  std::istringstream in(error.what());
  std::string line, reason;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    if (!reason.empty()) reason += "; ";
    reason += line;
  }
  // Clears libvips' shared error buffer, so the next failure's text starts without this one's
  // lines.
  vips_error_clear();
  return reason.empty() ? "unknown libvips error" : reason;
}

}  // namespace Tool
