// Finding and removing temporary files that ended processes left behind.
#include "app/fringe/stale_parts.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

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

// What a temporary file's name says of the process that wrote it.
struct PartOwner {
  std::string host;  // empty when the name carries none (older runs)
  std::string pid;
};

constexpr std::string_view kMarker = ".fringe-";
constexpr std::string_view kSuffix = ".part";
constexpr size_t kPidDigitsMax = 9;

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads ".NAME.fringe-[HOST-]PID-N.part"; anything else is not ours.
std::optional<PartOwner> ReadPartName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  const size_t serialDash = name.rfind('-');
  if (serialDash == std::string_view::npos || !AllDigits(name.substr(serialDash + 1)))
    return std::nullopt;
  const std::string_view head = name.substr(0, serialDash);
  const size_t pidDash = head.rfind('-');
  if (pidDash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = head.substr(pidDash + 1);
  if (!AllDigits(pid) || pid.size() > kPidDigitsMax) return std::nullopt;
  // The marker ends right before the process id, or a host name lies between.
  const std::string_view beforePid = head.substr(0, pidDash + 1);
  if (beforePid.ends_with(kMarker) && beforePid.size() > kMarker.size() + 1)
    return PartOwner{"", std::string(pid)};
  // ".X" + marker + at least one character of host + '-'.
  if (beforePid.size() < kMarker.size() + 4) return std::nullopt;
  const size_t marker = beforePid.rfind(kMarker, beforePid.size() - kMarker.size() - 2);
  if (marker == std::string_view::npos || marker < 2) return std::nullopt;
  const size_t hostStart = marker + kMarker.size();
  return PartOwner{std::string(beforePid.substr(hostStart, pidDash - hostStart)), std::string(pid)};
}

}  // namespace

std::string TempTag(const std::string& serial) {
  static const std::string host = HostName();
  return ".fringe-" + host + "-" + std::to_string(::getpid()) + "-" + serial + ".part";
}

size_t RemoveStaleParts(const std::string& folder) {
  static const std::string host = HostName();
  namespace fs = std::filesystem;
  size_t removed = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto owner = ReadPartName(it->path().filename().string());
    if (!owner || (!owner->host.empty() && owner->host != host)) continue;
    if (ProcessAlive(owner->pid)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace Tool
