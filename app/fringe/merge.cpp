// Reading results files and writing one line per page.
#include "app/fringe/merge.h"

#include <cstdio>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app/fringe/exit_codes.h"

namespace Tool {

namespace {

struct Recorded {
  std::string line;
  bool internalError = false;
};

bool IsInternalError(const nlohmann::json& j) {
  return j.value("status", "") == "error" && j.value("error_kind", "") == "internal";
}

// Adds the lines of one file; false when it cannot be read.
bool ReadResults(const std::string& path, std::map<std::string, Recorded>& pages) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fringe: %s: cannot read results file\n", path.c_str());
    return false;
  }
  std::string line;
  size_t lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    try {
      const nlohmann::json j = nlohmann::json::parse(line);
      // Pages of one multi-page file sort together, in page order.
      char page[16];
      std::snprintf(page, sizeof page, "%08d", j.value("page", 0));
      const std::string file = j.at("file").get<std::string>() + '\0' + page;
      const bool internal = IsInternalError(j);
      const auto found = pages.find(file);
      if (found != pages.end() && internal && !found->second.internalError) continue;
      pages[file] = {line, internal};
    } catch (const std::exception&) {
      // A run killed while writing leaves at most one partial last line.
      std::fprintf(stderr, "fringe: warning: %s:%zu: not a result line, left out\n", path.c_str(),
                   lineNo);
    }
  }
  return true;
}

}  // namespace

int RunMerge(const std::vector<std::string>& files) {
  std::map<std::string, Recorded> pages;
  int rc = kExitOk;
  for (const std::string& path : files) {
    if (!ReadResults(path, pages)) rc = kExitBadInput;
  }
  for (const auto& [file, recorded] : pages) {
    std::fwrite(recorded.line.data(), 1, recorded.line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "fringe: %zu pages from %zu results files\n", pages.size(), files.size());
  return std::ferror(stdout) ? kExitCannotWrite : rc;
}

}  // namespace Tool
