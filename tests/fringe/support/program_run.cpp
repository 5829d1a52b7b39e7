// Spawning fringe with its output captured in files.
#include "tests/fringe/support/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_environment.h"

// Passed to posix_spawn so the child inherits the test's environment, including variables such as
// FRINGE_FORWARD_MODULE.
extern char** environ;

namespace FringeTest {

// Reads in binary so bytes come back unchanged. A file that cannot be opened yields an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The three paths are compile-time macros supplied by the build.
std::string FringeProgram() {
  return FRINGE_TEST_PROGRAM;
}
std::string FringeModule() {
  return FRINGE_TEST_MODULE;
}
std::string BrokenModule() {
  return FRINGE_TEST_BROKEN_MODULE;
}

// Blank lines are skipped. Any other line that is not JSON throws from parse and fails the test.
std::vector<nlohmann::json> RunOutcome::JsonLines() const {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

namespace {

// Standard input defaults to /dev/null, so the child never waits on a terminal. Standard output
// and error go to truncated files rather than pipes, so a chatty child cannot block on a full
// pipe.
pid_t Spawn(const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath, const std::string& cwd, std::string program = "",
            const std::string& stdinPath = "") {
  if (program.empty()) program = FringeProgram();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, STDIN_FILENO, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // addchdir_np is a non-portable extension, available in glibc and on macOS.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // cargv points into argv's strings, so argv must stay alive until posix_spawn returns.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so program must be a path.
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

}  // namespace

int StartFringe(const std::vector<std::string>& args, const std::string& outPath,
                const std::string& errPath) {
  return Spawn(args, outPath, errPath, "");
}

// Retries waitpid when a signal interrupts it. The raw status is returned for the caller to decode
// with WIFEXITED and related macros.
int WaitFringe(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

RunOutcome RunFringe(const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& program, const std::string& stdinPath) {
  ScratchFolder capture;
  const std::string outPath = capture / "stdout", errPath = capture / "stderr";
  const pid_t pid = Spawn(args, outPath, errPath, cwd, program, stdinPath);
  int status = 0;
  rusage usage{};
  // wait4 also returns the resource usage of this one child, which is the source of its peak
  // memory.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  RunOutcome r;
  // A child killed by a signal leaves exitCode at -1 and sets signal instead.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  // ru_maxrss is in kilobytes on Linux.
  r.peakKilobytes = usage.ru_maxrss;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

}  // namespace FringeTest
