// The page-counting helper and the coordinator's end of it.
#include "app/fringe/page_counter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <iostream>

#include "app/fringe/exit_codes.h"
#include "app/fringe/worker_protocol.h"
#include "app/pages/page_error.h"
#include "app/pages/page_loader.h"

// Handed to posix_spawn so that the helper runs with this process's environment.
extern char** environ;

namespace Tool {

namespace {

// Compared with the lowercased extension, so "scan.TIFF" matches ".tiff"; files with any other
// extension are taken to be one page.
constexpr std::array<const char*, 8> kPagedSuffixes = {".tif",  ".tiff", ".pdf",  ".gif",
                                                       ".webp", ".heic", ".heif", ".avif"};
constexpr int kMillisecondsPerSecond = 1000;

// Loops over partial writes and retries on EINTR; an error or a zero-byte write gives false.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One line from fd within timeoutMs (-1: no limit); false on timeout or end.
bool ReadLine(int fd, int timeoutMs, std::string& line) {
  // Reads one byte at a time so that nothing after the newline is taken from the pipe; the timeout
  // applies to each wait for a byte, not to the whole line.
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

}  // namespace

bool MayHoldPages(const std::string& path) {
  std::string lower = std::filesystem::path(path).extension().string();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* suffix : kPagedSuffixes) {
    if (lower == suffix) return true;
  }
  return false;
}

PageCounter::PageCounter(int timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

PageCounter::~PageCounter() {
  Stop();
}

bool PageCounter::Start() {
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps these pipes from leaking into other children; dup2 in the spawned child gives
  // it stdin and stdout without that flag.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  std::error_code ec;
  // The helper is this same program run again with kPageCounterCommand as its argument; when the
  // executable cannot be found, rc is ENOENT and nothing is spawned.
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string arg0 = exe, arg1 = kPageCounterCommand;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int rc = ec ? ENOENT : ::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // Stored even on failure so that Stop closes them.
  in_ = toChild[1];
  out_ = fromChild[0];
  if (rc != 0) {
    pid_ = -1;
    Stop();
    return false;
  }
  return true;
}

// Can be called repeatedly; closes the pipes, then kills and reaps the helper so that no zombie is
// left behind.
void PageCounter::Stop() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  in_ = out_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

int PageCounter::Count(const std::string& path) {
  // The helper starts on first use and again after each Stop; when it cannot start, every file
  // counts as one page.
  if (pid_ < 0 && !Start()) return 1;
  // For example 120 seconds gives 120000 ms; 0 gives -1, which makes poll wait without limit.
  const int timeoutMs = timeoutSeconds_ > 0 ? timeoutSeconds_ * kMillisecondsPerSecond : -1;
  std::string answer;
  // Hex encoding keeps a path that contains a newline on one line.
  if (!WriteAll(in_, HexEncode(path) + "\n") || !ReadLine(out_, timeoutMs, answer)) {
    // The file crashed or hung the parser: the next file gets a new helper.
    Stop();
    return 1;
  }
  try {
    // A count below 1 is raised to 1; an answer that is not a number also stops the helper.
    return std::max(1, std::stoi(answer));
  } catch (const std::exception&) {
    Stop();
    return 1;
  }
}

// Runs until standard input closes; any failure to count gives 1, and endl flushes each answer so
// that the coordinator's ReadLine sees it at once.
int RunPageCounter() {
  std::string line;
  while (std::getline(std::cin, line)) {
    int pages = 1;
    try {
      pages = PageCount(HexDecode(line));
    } catch (const std::exception&) {
      pages = 1;
    }
    std::cout << pages << std::endl;
  }
  return kExitOk;
}

}  // namespace Tool
