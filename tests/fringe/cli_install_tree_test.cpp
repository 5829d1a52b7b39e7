// The program finds its module relative to itself: beside it in the build
// tree, under ../lib/fringe once installed; --module still overrides both.
#include <unistd.h>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

using InstallTreeTest = CliTest;

TEST_F(InstallTreeTest, TheInstalledProgramFindsItsModule) {
  const std::string page = WritePageFile("page.png");
  struct Row {
    const char* name;
    const char* moduleFolder;  // below the tree's root; nullptr: no module
    int exitCode;
  };
  const std::vector<Row> rows = {
      {"build tree", "bin", 0},
      {"install tree", "lib/fringe", 0},
      {"libexec install", "libexec/fringe", 0},
      {"no module", nullptr, 70},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path root = tmp_ / row.name;
    std::filesystem::create_directories(root / "bin");
    std::filesystem::copy_file(FringeProgram(), root / "bin/fringe");
    if (row.moduleFolder) {
      std::filesystem::create_directories(root / row.moduleFolder);
      std::filesystem::copy_file(FringeModule(), root / row.moduleFolder / "Fringe.9zf");
    }
    const RunOutcome r = RunFringe({"detect", "--json", page}, "", root / "bin/fringe");
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    if (row.exitCode == 0) {
      EXPECT_EQ(OnlyLine(r)["status"], "found");
    }
    if (!row.moduleFolder) {
      EXPECT_NE(r.err.find("Fringe.9zf"), std::string::npos) << r.err;
    }
  }
  // --module wins over what lies beside the program.
  const RunOutcome named =
      RunFringe({"detect", "--module", page, page}, "", tmp_ / "build tree/bin/fringe");
  EXPECT_EQ(named.exitCode, 70);
}

}  // namespace
}  // namespace FringeTest
