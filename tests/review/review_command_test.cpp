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
#include "tests/fringe/support/synth_files.h"
#include "tests/fringe/support/temp_folder.h"
#include "tests/support/pages.h"

namespace {

using FringeTest::ReadFile;
using FringeTest::RunFringe;

class ReviewCommandTest : public ::testing::Test {
 protected:
  // A results file from a real run over one synthetic page.
  void SetUp() override {
    FringeTest::EnsureVips();
    const Synth::Page page = Synth::GeneratePage(AnalysisTest::PhotoPage(800, 600, 8.0));
    FringeTest::WritePage(page, tmp_ / "scan.png", FringeTest::Layout::kRgb);
    results_ = tmp_ / "results.jsonl";
    const auto run = RunFringe({"crop", "--module", FringeTest::FringeModule(), "--results",
                                results_, "scan.png", "-o", "first"},
                               tmp_.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  FringeTest::TempFolder tmp_;
  std::string results_;
};

TEST_F(ReviewCommandTest, ReviewPrintsItsAddressFirstAndStopsOnSigterm) {
  const std::string out = tmp_ / "review.out", err = tmp_ / "review.err";
  const int pid = FringeTest::StartFringe({"review", results_}, out, err);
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
