// Shared set-up of the tests that run the fringe program outside the table of
// cases: a scratch folder and generated page files in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/synth_files.h"
#include "tests/fringe/support/temp_folder.h"
#include "tests/support/pages.h"

namespace FringeTest {

class CliTest : public ::testing::Test {
 protected:
  // Writes a generated page under the test folder and returns its path.
  std::string WritePageFile(const std::string& name, Layout layout = Layout::kRgb,
                            double angle = 8.0, int width = 800, int height = 600) {
    Synth::PageRecipe recipe = AnalysisTest::PhotoPage(width, height, angle);
    recipe.color = layout != Layout::kGray;
    lastRecipe_ = recipe;
    const std::string path = tmp_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WritePage(Synth::GeneratePage(recipe), path, layout);
    return path;
  }

  // The single JSON line of a one-page run.
  static nlohmann::json OnlyLine(const RunOutcome& r) {
    const auto lines = r.JsonLines();
    EXPECT_EQ(lines.size(), 1u) << r.out << r.err;
    return lines.empty() ? nlohmann::json::object() : lines[0];
  }

  TempFolder tmp_;
  Synth::PageRecipe lastRecipe_;
};

}  // namespace FringeTest
