// Interrupted batches: Ctrl-C or SIGTERM stops the batch with its summary,
// how to resume and exit code 130 or 143, records no page it did not finish,
// and leaves no temporary file; temporary files of runs killed outright are
// removed by the next run into the same folder.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "tests/fringe/cli_fixture.h"

extern char** environ;

namespace FringeTest {
namespace {

class InterruptTest : public CliTest {
 protected:
  void SetUp() override { ::setenv("FRINGE_FORWARD_MODULE", FringeModule().c_str(), 1); }
  void TearDown() override { ::unsetenv("FRINGE_FORWARD_MODULE"); }

  // Waits until the results file holds a line; false if fringe ended first.
  static bool WaitForFirstLine(int pid, const std::string& results) {
    for (int i = 0; i < 12000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::error_code ec;
      if (std::filesystem::file_size(results, ec) > 0 && !ec) return true;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    return false;
  }

  static std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> hidden;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
      if (e.path().filename().string()[0] == '.') hidden.push_back(e.path());
    }
    return hidden;
  }

  // A process id that no process has any more.
  static pid_t EndedProcess() {
    pid_t pid = -1;
    char arg0[] = "true";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(::posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
  }
};

TEST_F(InterruptTest, ASignalledBatchReportsHowToResumeAndRecordsOnlyFinishedPages) {
  // Width 123 makes the broken module hang, so the batch is surely running.
  const std::string healthy = WritePageFile("in/a.png", Layout::kRgb, 6.0, true, 120, 90);
  const std::string hung = WritePageFile("in/b.png", Layout::kRgb, 6.0, true, 123, 90);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string results = tmp_ / ("results" + std::to_string(signal));
    const int pid = StartFringe({"draw", "--module", BrokenModule(), "--json", "-j", "2",
                                 "--results", results, healthy, hung, "-o", tmp_ / "out"},
                                tmp_ / "stdout", tmp_ / "stderr");
    ASSERT_TRUE(WaitForFirstLine(pid, results));
    ::kill(pid, signal);
    const int status = WaitFringe(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string err = ReadFile(tmp_ / "stderr");
    EXPECT_NE(err.find("1 of 2 pages"), std::string::npos) << err;
    EXPECT_NE(err.find("run the same command again"), std::string::npos) << err;
    EXPECT_NE(err.find("fringe: 1 pages in"), std::string::npos) << err;  // the summary
    // Only the finished page is recorded: the interrupted one is not a failure.
    std::ifstream in(results);
    std::string line, all;
    while (std::getline(in, line)) all += line + "\n";
    EXPECT_NE(all.find("a.png"), std::string::npos) << all;
    EXPECT_EQ(all.find("b.png"), std::string::npos) << all;
    EXPECT_TRUE(HiddenFiles(tmp_ / "out").empty());
  }
}

TEST_F(InterruptTest, TemporaryFilesOfEndedRunsAreRemovedByTheNext) {
  const std::string page = WritePageFile("in/a.png");
  std::filesystem::create_directories(tmp_ / "out/sub");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  struct Row {
    std::string name;
    bool removed;
  };
  const std::vector<Row> rows = {
      {"sub/.a.photo.png.fringe-" + std::string(host) + "-" + ended + "-4.part", true},
      {".b.outline.jpg.fringe-" + ended + "-0.part", true},  // as older runs named them
      {".c.photo.png.fringe-" + std::string(host) + "-" + alive + "-1.part", false},
      {".d.photo.png.fringe-otherhost-" + ended + "-1.part", false},
      {".notes.part", false},
  };
  for (const Row& row : rows)
    std::ofstream(std::filesystem::path(tmp_ / "out") / row.name) << "half";
  const RunOutcome r = Fringe({"draw", page, "-o", tmp_ / "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const Row& row : rows) {
    EXPECT_EQ(std::filesystem::exists(std::filesystem::path(tmp_ / "out") / row.name), !row.removed)
        << row.name;
  }
}

}  // namespace
}  // namespace FringeTest
