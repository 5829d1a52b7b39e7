// Files are written only below the output folder, whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/fringe/output_dir.h"
#include "app/pages/page_error.h"
#include "tests/fringe/support/program_run.h"
#include "tests/support/test_environment.h"

namespace Tool {
namespace {

namespace fs = std::filesystem;

void WriteText(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(OutputDir, RelativePathsThatWouldLeaveAreRefused) {
  for (const char* bad : {"", "/etc/x", "../x", "a/../../x", "a//b", "./a", "a/.", "a/"}) {
    EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
  }
  for (const char* good : {"a", "a/b/c.png", "..a", "a..b/c", ".hidden"}) {
    EXPECT_TRUE(IsSafeRelativePath(good)) << good;
  }
  FringeTest::ScratchFolder tmp;
  OutputDir out(tmp / "out");
  try {
    out.Write("../escape.txt", [](int fd) { WriteText(fd, "x"); });
    FAIL() << "no error";
  } catch (const PageError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::kOutput);
    EXPECT_NE(std::string(e.what()).find("escape.txt"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(tmp.Path() / "escape.txt"));
}

// A folder link leading outside is refused (a row of the tool's table); a file
// link is replaced, its target untouched.
TEST(OutputDir, AFileLinkInsideTheFolderIsReplacedNotFollowed) {
  FringeTest::ScratchFolder tmp;
  fs::create_directory(tmp.Path() / "elsewhere");
  OutputDir out(tmp / "out");
  { std::ofstream(tmp.Path() / "elsewhere/victim") << "keep"; }
  fs::create_symlink(tmp.Path() / "elsewhere/victim", tmp.Path() / "out/photo.png");
  out.Write("photo.png", [](int fd) { WriteText(fd, "new"); });
  EXPECT_EQ(FringeTest::ReadFile(tmp / "elsewhere/victim"), "keep");
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "out/photo.png"));
  EXPECT_EQ(FringeTest::ReadFile(tmp / "out/photo.png"), "new");
}

TEST(OutputDir, AFailedWriteLeavesNothingBehind) {
  FringeTest::ScratchFolder tmp;
  OutputDir out(tmp / "out");
  { std::ofstream(tmp.Path() / "out/page.png") << "old"; }
  EXPECT_THROW(out.Write("page.png",
                         [](int fd) {
                           WriteText(fd, "half");
                           throw PageError(ErrorKind::kOutput, "encoder failed");
                         }),
               PageError);
  // The old file stands and no temporary file is left.
  EXPECT_EQ(FringeTest::ReadFile(tmp / "out/page.png"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path() / "out"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace Tool
