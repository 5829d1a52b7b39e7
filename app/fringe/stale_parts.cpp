// Finding and removing temporary files that ended processes left behind.
#include "app/fringe/stale_parts.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>

namespace Tool {

namespace {

constexpr size_t kHostNameMax = 256;

std::string HostName() {
  char name[kHostNameMax] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "host";
  return name;
}

bool ProcessAlive(const std::string& pid) {
  const long id = std::stol(pid);
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string TempTag(const std::string& serial) {
  static const std::string host = HostName();
  return ".fringe-" + host + "-" + std::to_string(::getpid()) + "-" + serial + ".part";
}

size_t RemoveStaleParts(const std::string& folder) {
  // Host and process, or the process alone as older runs named them.
  static const std::regex pattern(R"(^\..+\.fringe-(?:(.+)-)?([0-9]{1,9})-[0-9]+\.part$)");
  static const std::string host = HostName();
  namespace fs = std::filesystem;
  size_t removed = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::smatch m;
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !std::regex_match(name, m, pattern)) continue;
    if (m[1].matched && m[1].str() != host) continue;
    if (ProcessAlive(m[2].str())) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace Tool
