// The review command and making outputs again from a results file, run as
// a user runs them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/synth_files.h"
#include "tests/fringe/support/temp_folder.h"

namespace {

using FringeTest::ReadFile;
using FringeTest::RunFringe;

class ReviewCommandTest : public ::testing::Test {
 protected:
  // A results file from a real run over one synthetic page.
  void SetUp() override {
    FringeTest::EnsureVips();
    const Synth::Page page = Synth::GeneratePage(FringeTest::PageWithPhoto(800, 600, 8.0));
    FringeTest::WritePage(page, tmp_ / "scan.png", FringeTest::Layout::kRgb);
    results_ = tmp_ / "results.jsonl";
    const auto run = RunFringe({"crop", "--module", FringeTest::FringeModule(), "--results",
                                results_, "scan.png", "-o", "first"},
                               tmp_.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  void AppendCorrection(const nlohmann::json& photos) {
    std::ofstream(results_, std::ios::app) << nlohmann::json{{"correction", true},
                                                             {"file", "scan.png"},
                                                             {"page", 0},
                                                             {"photos", photos},
                                                             {"time", "t"}}
                                                  .dump()
                                           << "\n";
  }

  FringeTest::TempFolder tmp_;
  std::string results_;
};

TEST_F(ReviewCommandTest, CropFromResultsFollowsTheLatestCorrection) {
  // Without a correction the crop is the one detection made.
  auto run = RunFringe({"crop", "--from", results_, "-o", "again"}, tmp_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto first = vips::VImage::new_from_file((tmp_ / "first/scan.photo.png").c_str());
  const auto again = vips::VImage::new_from_file((tmp_ / "again/scan.photo.png").c_str());
  EXPECT_EQ(again.width(), first.width());
  EXPECT_EQ(again.height(), first.height());

  // Two prints, the second turned a quarter: numbered crops of the corrected sizes.
  AppendCorrection({{{"corners", {{10, 10}, {300, 10}, {300, 200}, {10, 200}}}, {"rotate", 0}}});
  AppendCorrection(
      {{{"corners", {{100.5, 50}, {400, 80}, {380, 280}, {80.5, 250}}}},
       {{"corners", {{500, 300}, {700, 300}, {700, 400}, {500, 400}}}, {"rotate", 90}}});
  run = RunFringe({"crop", "--json", "--from", results_, "-o", "fixed"}, tmp_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.JsonLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]["corrected"].get<bool>());
  const auto one = vips::VImage::new_from_file((tmp_ / "fixed/scan.photo-1.png").c_str());
  const double across = (std::hypot(299.5, 30) + std::hypot(299.5, 30)) / 2 + 1;
  const double down = (std::hypot(20, 200) + std::hypot(20, 200)) / 2 + 1;
  EXPECT_NEAR(one.width(), across, 1.0);
  EXPECT_NEAR(one.height(), down, 1.0);
  const auto two = vips::VImage::new_from_file((tmp_ / "fixed/scan.photo-2.png").c_str());
  EXPECT_EQ(two.width(), 101);
  EXPECT_EQ(two.height(), 201);

  run = RunFringe({"draw", "--from", results_, "-o", "drawn"}, tmp_.Path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(tmp_ / "drawn/scan.outline.jpg"));
}

TEST_F(ReviewCommandTest, BadResultsFilesAndCommandLinesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* named;  // what standard error must name
  };
  const std::vector<Case> cases = {
      {{"crop", "--from", "missing.jsonl", "-o", "out"}, 2, "missing.jsonl"},
      {{"review", "missing.jsonl"}, 2, "missing.jsonl"},
      {{"crop", "--from", "results.jsonl", "scan.png", "-o", "out"}, 64, "excludes"},
      {{"crop", "-o", "out"}, 64, "--from"},
      {{"review"}, 64, "results"},
      {{"detect", "--from", "results.jsonl"}, 64, "--from"},
  };
  for (const Case& c : cases) {
    const auto run = RunFringe(c.args, tmp_.Path().string());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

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
