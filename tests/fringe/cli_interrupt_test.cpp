// Batches that end early: Ctrl-C or SIGTERM stops the batch with its summary,
// how to resume and exit code 130 or 143, records no page it did not finish,
// and leaves no temporary file; a batch killed outright at any point resumes
// reporting every page exactly once; temporary files of runs killed outright
// are removed by the next run into the same folder.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/synth_files.h"
#include "tests/support/pages.h"
#include "tests/support/test_environment.h"

extern char** environ;

namespace FringeTest {
namespace {

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("FRINGE_FORWARD_MODULE", FringeModule().c_str(), 1); }
  void TearDown() override { ::unsetenv("FRINGE_FORWARD_MODULE"); }

  // Writes a generated photo page under the test folder and returns its path.
  std::string WritePageFile(const std::string& name, double angle = 8.0, int width = 800,
                            int height = 600) {
    const std::string path = tmp_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WritePage(Synth::GeneratePage(AnalysisTest::PhotoPage(width, height, angle)), path,
              Layout::kRgb);
    return path;
  }

  static long long SizeOf(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(n);
  }

  // Waits until the file is longer than `size`; false if fringe ended first.
  static bool WaitForGrowth(int pid, const std::string& path, long long size) {
    for (int i = 0; i < 12000; ++i) {
      if (SizeOf(path) > size) return true;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The whole JSON lines of a file, without timings and run records.
  static std::vector<nlohmann::json> LinesOf(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) continue;
      j.erase("times_ms");
      j.erase("run");
      lines.push_back(j);
    }
    return lines;
  }

  static std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> hidden;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
      if (e.path().filename().string()[0] == '.') hidden.push_back(e.path());
    }
    return hidden;
  }

  ScratchFolder tmp_;
};

TEST_F(InterruptTest, ASignalledBatchReportsHowToResumeAndRecordsOnlyFinishedPages) {
  // Width 123 makes the broken module hang, so the batch is surely running.
  const std::string healthy = WritePageFile("in/a.png", 6.0, 120, 90);
  const std::string hung = WritePageFile("in/b.png", 6.0, 123, 90);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string results = tmp_ / ("results" + std::to_string(signal));
    const int pid = StartFringe({"draw", "--module", BrokenModule(), "--json", "-j", "2",
                                 "--results", results, healthy, hung, "-o", tmp_ / "out"},
                                tmp_ / "stdout", tmp_ / "stderr");
    ASSERT_TRUE(WaitForGrowth(pid, results, 0));
    ::kill(pid, signal);
    const int status = WaitFringe(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string err = ReadFile(tmp_ / "stderr");
    EXPECT_NE(err.find("1 of 2 pages"), std::string::npos) << err;
    EXPECT_NE(err.find("run the same command again"), std::string::npos) << err;
    EXPECT_NE(err.find("fringe: 1 pages in"), std::string::npos) << err;  // the summary
    // Only the finished page is recorded: the interrupted one is not a failure.
    const std::string recorded = ReadFile(results);
    EXPECT_NE(recorded.find("a.png"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("b.png"), std::string::npos) << recorded;
    EXPECT_TRUE(HiddenFiles(tmp_ / "out").empty());
  }
}

TEST_F(InterruptTest, WorkersEndWithACoordinatorKilledOutright) {
  // Width 123 makes the broken module hang for good.
  const std::string a = WritePageFile("in/a.png", 6.0, 123, 90);
  const std::string b = WritePageFile("in/b.png", 6.0, 123, 90);
  const int pid = StartFringe({"detect", "--module", BrokenModule(), "-j", "2", a, b},
                              tmp_ / "stdout", tmp_ / "stderr");
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  std::vector<int> workers;
  for (int i = 0; i < 5000 && workers.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::istringstream list(ReadFile(children));
    workers.assign(std::istream_iterator<int>(list), std::istream_iterator<int>());
  }
  ASSERT_EQ(workers.size(), 2u);
  ::kill(pid, SIGKILL);
  WaitFringe(pid);
  const auto running = [](int worker) {  // neither gone nor a zombie
    const std::string stat = ReadFile("/proc/" + std::to_string(worker) + "/stat");
    return !stat.empty() && stat.find(") Z") == std::string::npos;
  };
  for (const int worker : workers) {
    for (int i = 0; i < 5000 && running(worker); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(running(worker)) << "worker " << worker << " outlived its coordinator";
    if (running(worker)) ::kill(worker, SIGKILL);
  }
}

// Kills the coordinator once the results file has grown past a seeded point,
// again and again, until a run gets to the end.
TEST_F(InterruptTest, ABatchKilledAtSeededPointsAndResumedReportsEveryPageOnce) {
  for (int i = 0; i < 10; ++i) WritePageFile("in/p" + std::to_string(i) + ".png", i);
  const std::string results = tmp_ / "results.jsonl";
  const std::vector<std::string> args = {"all",   "--json",    "-j", "2",         "--results",
                                         results, tmp_ / "in", "-o", tmp_ / "out"};
  std::mt19937 rng(20261206);
  int kills = 0, status = 0;
  for (int round = 0; round < 15 && status == 0; ++round) {
    // Past the current end, so that every round records at least one page.
    const long long killAt = SizeOf(results) + std::uniform_int_distribution(1, 3000)(rng);
    const int pid = StartFringe(args, tmp_ / "stdout", tmp_ / "stderr");
    if (WaitForGrowth(pid, results, killAt)) {
      ::kill(pid, SIGKILL);
      WaitFringe(pid);
      ++kills;
      // Every page on standard output so far is also in the results file.
      const auto recorded = LinesOf(results);
      for (const auto& line : LinesOf(tmp_ / "stdout")) {
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), line), recorded.end()) << line;
      }
    } else {
      status = 1;
    }
  }
  ASSERT_EQ(status, 1) << "no run got to the end";
  EXPECT_GT(kills, 0);
  std::map<std::string, int> reported;
  const auto lines = LinesOf(results);
  const std::string text = ReadFile(results);
  EXPECT_EQ(lines.size(), std::count(text.begin(), text.end(), '\n'));  // every line whole
  for (const nlohmann::json& line : lines) {
    ++reported[line["file"].get<std::string>()];
    EXPECT_EQ(line["status"], "found") << line;
    EXPECT_TRUE(std::filesystem::exists(line["photo"].get<std::string>())) << line;
  }
  EXPECT_EQ(reported.size(), 10u);
  for (const auto& [page, times] : reported) EXPECT_EQ(times, 1) << page;
  EXPECT_TRUE(HiddenFiles(tmp_ / "out").empty());  // no half-written file left
}

TEST_F(InterruptTest, TemporaryFilesOfEndedRunsAreRemovedByTheNext) {
  const std::string page = WritePageFile("in/a.png");
  std::filesystem::create_directories(tmp_ / "out/sub");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // A process id that no process has any more.
  pid_t ended = -1;
  char arg0[] = "true";
  char* argv[] = {arg0, nullptr};
  ASSERT_EQ(::posix_spawnp(&ended, "true", nullptr, nullptr, argv, environ), 0);
  WaitFringe(ended);
  const std::string alive = std::to_string(::getpid()), gone = std::to_string(ended);
  const std::vector<std::pair<std::string, bool>> rows = {
      {"sub/.a.photo.png.fringe-" + std::string(host) + "-" + gone + "-4.part", true},
      {".b.outline.jpg.fringe-" + gone + "-0.part", true},  // as older runs named them
      {".c.photo.png.fringe-" + std::string(host) + "-" + alive + "-1.part", false},
      {".d.photo.png.fringe-otherhost-" + gone + "-1.part", false},
      {".notes.part", false},
  };
  for (const auto& [name, removed] : rows) std::ofstream(tmp_ / ("out/" + name)) << "half";
  const RunOutcome r = RunFringe({"draw", page, "-o", tmp_ / "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const auto& [name, removed] : rows) {
    EXPECT_EQ(std::filesystem::exists(tmp_ / ("out/" + name)), !removed) << name;
  }
}

}  // namespace
}  // namespace FringeTest
