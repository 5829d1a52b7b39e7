// The review command run as a user runs it: its address first, and a clean
// stop on SIGTERM. (Its command-line errors and making outputs again from a
// results file are rows of the tool's table of cases.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/temp_folder.h"

namespace {

using FringeTest::ReadFile;

TEST(ReviewCommand, PrintsItsAddressFirstAndStopsOnSigterm) {
  FringeTest::TempFolder tmp;
  const std::string results = tmp / "results.jsonl", out = tmp / "review.out",
                    err = tmp / "review.err";
  std::ofstream(results) << R"({"file":"a.jpg","status":"found","width":300,"height":200,)"
                         << R"("photos":[{"corners":[[20,20],[200,20],[200,150],[20,150]]}]})"
                         << "\n";
  const int pid = FringeTest::StartFringe({"review", results}, out, err);
  std::string text;
  for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = ReadFile(out);
  }
  const std::string first = text.substr(0, text.find('\n'));
  EXPECT_EQ(first.rfind("http://127.0.0.1:", 0), 0u) << first;
  const size_t token = first.find("/?token=");
  ASSERT_NE(token, std::string::npos) << first;
  EXPECT_EQ(first.size() - token - 8, 32u) << first;
  ::kill(pid, SIGTERM);
  const int status = FringeTest::WaitFringe(pid);
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(err);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(err);
}

}  // namespace
