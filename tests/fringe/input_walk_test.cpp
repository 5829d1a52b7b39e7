// Expanding files and folders into pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/fringe/input_walk.h"
#include "tests/fringe/support/temp_folder.h"

namespace Tool {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders and a one-byte file. Only the names matter to these expansion tests.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// Each entry becomes its display name, with " !" appended when it carries an error. One vector
// comparison then checks order, membership and failures together.
std::vector<std::string> Shown(const std::vector<InputEntry>& entries) {
  std::vector<std::string> v;
  for (const InputEntry& e : entries) v.push_back(e.task.display + (e.error.empty() ? "" : " !"));
  return v;
}

// Names are sorted, so a.PNG comes before b.jpg. The upper-case extension still counts as an
// image. The trailing slash on the input does not double in the displayed paths. outStem is the
// path relative to the named folder, without its extension.
TEST(InputWalk, FoldersAreSearchedRecursivelyInNameOrder) {
  FringeTest::TempFolder tmp;
  const fs::path in = tmp.Path() / "in";
  Touch(in / "b.jpg");
  Touch(in / "a.PNG");
  Touch(in / "sub/c.tif");
  Touch(in / "notes.txt");     // not an image name: left alone
  Touch(in / ".hidden.png");   // hidden: left alone
  Touch(in / ".cache/d.png");  // inside a hidden folder: left alone
  const auto entries = ExpandInputs({in.string() + "/"}, "");
  const std::string base = in.string() + "/";
  EXPECT_EQ(Shown(entries),
            (std::vector<std::string>{base + "a.PNG", base + "b.jpg", base + "sub/c.tif"}));
  EXPECT_EQ(entries[2].task.outStem, "sub/c");
  EXPECT_EQ(entries[2].task.path, base + "sub/c.tif");
}

// Three links lead back into folders already seen, and one links to itself. Only one page results,
// so each real folder is walked once. The link to itself adds no entry. The page keeps the name of
// the first route to it, a/, not again/.
TEST(InputWalk, SymbolicLinkLoopsAreWalkedOnce) {
  FringeTest::TempFolder tmp;
  const fs::path in = tmp.Path() / "in";
  Touch(in / "a/page.png");
  fs::create_directory_symlink("..", in / "a/up");       // back to the top
  fs::create_directory_symlink(in / "a", in / "again");  // a second way into a/
  fs::create_directory_symlink("loop", in / "loop");     // a link to itself
  const auto entries = ExpandInputs({in.string()}, "");
  ASSERT_EQ(entries.size(), 1u) << ::testing::PrintToString(Shown(entries));
  EXPECT_EQ(entries[0].task.display, in.string() + "/a/page.png");
}

// The same file named twice, and again through its folder, is still one page.
TEST(InputWalk, FilesNamedTwiceArePagesOnce) {
  FringeTest::TempFolder tmp;
  Touch(tmp.Path() / "in/page.png");
  const std::string p = tmp / "in/page.png";
  const auto entries = ExpandInputs({p, p, tmp / "in"}, "");
  EXPECT_EQ(entries.size(), 1u);
}

TEST(InputWalk, OutputNamesStayUnique) {
  FringeTest::TempFolder tmp;
  Touch(tmp.Path() / "in/scan.jpg");
  Touch(tmp.Path() / "in/scan.png");
  Touch(tmp.Path() / "other/scan.jpg");
  Touch(tmp.Path() / "third/scan.jpg");
  const auto entries =
      ExpandInputs({tmp / "in", tmp / "other/scan.jpg", tmp / "third/scan.jpg"}, "");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].task.outStem, "scan");
  EXPECT_EQ(entries[1].task.outStem, "scan.png");  // keeps its extension
  EXPECT_EQ(entries[2].task.outStem, "scan.jpg");
  // Both names taken: an error, not an overwrite.
  EXPECT_FALSE(entries[3].error.empty());
  EXPECT_NE(entries[3].error.find("already taken"), std::string::npos);
}

// The output folder lies inside the input folder. Its earlier outline file must not come back as a
// new page.
TEST(InputWalk, TheOutputFolderIsNotReadBack) {
  FringeTest::TempFolder tmp;
  Touch(tmp.Path() / "in/a.png");
  Touch(tmp.Path() / "in/out/a.outline.png");
  const auto entries = ExpandInputs({tmp / "in"}, tmp / "in/out");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].task.outStem, "a");
}

// A missing file carries the system's "No such file" text. A link to nothing gets its own fixed
// message.
TEST(InputWalk, MissingAndBrokenNamesAreErrors) {
  FringeTest::TempFolder tmp;
  fs::create_symlink(tmp.Path() / "nowhere.png", tmp.Path() / "dangling.png");
  const auto entries = ExpandInputs({tmp / "missing.png", tmp / "dangling.png"}, "");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].error.find("No such file"), std::string::npos);
  EXPECT_EQ(entries[1].error, "broken symbolic link");
  // A file named on the command line is tried whatever its name.
  Touch(tmp.Path() / "scan.data");
  // A file named directly is expanded even with an unknown extension, unlike notes.txt found while
  // walking a folder.
  EXPECT_EQ(ExpandInputs({tmp / "scan.data"}, "").size(), 1u);
}

}  // namespace
}  // namespace Tool
