// Splitting a batch: the shards of --shard K/N cover every page exactly once
// whatever order the inputs are named in, and fringe merge joins their
// results files into what one run would have recorded.
#include <fstream>
#include <map>

#include "tests/fringe/cli_fixture.h"

namespace FringeTest {
namespace {

class ShardTest : public CliTest {
 protected:
  // Lines are keyed by file after times_ms is dropped, because timings differ between runs. A file
  // seen twice fails the test.
  static std::map<std::string, nlohmann::json> ByFile(const std::vector<nlohmann::json>& lines) {
    std::map<std::string, nlohmann::json> m;
    for (nlohmann::json j : lines) {
      j.erase("times_ms");
      EXPECT_EQ(m.count(j["file"]), 0u) << "page twice: " << j["file"];
      m[j["file"]] = j;
    }
    return m;
  }
};

TEST_F(ShardTest, ShardsCoverEveryPageOnceAndMergeJoinsThem) {
  std::vector<std::string> pages;
  for (int i = 0; i < 7; ++i) {
    pages.push_back(WritePageFile("in/p" + std::to_string(i) + ".png", Layout::kRgb, i - 3.0));
  }
  // One unsharded run gives the reference answer for every page.
  const RunOutcome whole = Fringe({"detect", "--json", "-j", "2", tmp_ / "in"});
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const auto expected = ByFile(whole.JsonLines());

  std::vector<std::string> shardFiles;
  std::map<std::string, nlohmann::json> covered;
  for (int k = 1; k <= 3; ++k) {
    // Each shard names the pages in another order: the slices still agree.
    std::vector<std::string> args = {"detect",    "--json",
                                     "--shard",   std::to_string(k) + "/3",
                                     "--results", tmp_ / ("shard" + std::to_string(k))};
    std::vector<std::string> named = pages;
    // Rotating by k names the pages starting at pk (p1 … p6 p0 for k = 1), so every shard sees a
    // different order.
    std::rotate(named.begin(), named.begin() + k, named.end());
    args.insert(args.end(), named.begin(), named.end());
    const RunOutcome r = Fringe(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto& [file, line] : ByFile(r.JsonLines())) {
      // A page in two shards, or missing from all of them, makes the union differ from the
      // reference.
      EXPECT_EQ(covered.count(file), 0u) << file << " in two shards";
      covered[file] = line;
    }
    shardFiles.push_back(tmp_ / ("shard" + std::to_string(k)));
  }
  EXPECT_EQ(covered, expected);

  std::vector<std::string> mergeArgs = {"merge"};
  mergeArgs.insert(mergeArgs.end(), shardFiles.begin(), shardFiles.end());
  const RunOutcome merged = RunFringe(mergeArgs);
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
  auto joined = ByFile(merged.JsonLines());
  // The merged lines keep the run record from the results files, so it is dropped before they are
  // compared with the reference.
  for (auto& [file, line] : joined) line.erase("run");
  EXPECT_EQ(joined, expected);
}

// x's later line "found" replaces the earlier "not_found". y's later internal error does not
// replace its "found". z's line is cut off mid-record and is reported, so two lines remain.
TEST_F(ShardTest, MergeKeepsTheLastFinishedLineOfAPage) {
  const std::string a = tmp_ / "a.jsonl", b = tmp_ / "b.jsonl";
  std::ofstream(a) << R"({"file":"x.png","status":"not_found"})"
                      "\n"
                   << R"({"file":"y.png","status":"found"})"
                      "\n";
  std::ofstream(b) << R"({"file":"x.png","status":"found"})"
                      "\n"
                   << R"({"file":"y.png","status":"error","error_kind":"internal"})"
                      "\n"
                   << R"({"file":"z.png","sta)";
  const RunOutcome r = RunFringe({"merge", a, b});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.JsonLines();
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0]["file"], "x.png");
  EXPECT_EQ(lines[0]["status"], "found");
  EXPECT_EQ(lines[1]["status"], "found");  // an internal failure does not replace it
  EXPECT_NE(r.err.find("b.jsonl:3: not a result line"), std::string::npos) << r.err;
  // A results file that does not exist makes merge exit 2.
  EXPECT_EQ(RunFringe({"merge", a, tmp_ / "missing.jsonl"}).exitCode, 2);
}

TEST_F(ShardTest, WrongShardsAreUsageErrors) {
  const std::string page = WritePageFile("page.png");
  // These are, in order: K of zero, K beyond N, no count, not numbers, zero shards and three
  // parts. Each one must exit 64 and name --shard.
  for (const char* shard : {"0/3", "4/3", "3", "a/b", "1/0", "1/3/4"}) {
    const RunOutcome r = Fringe({"detect", "--shard", shard, page});
    EXPECT_EQ(r.exitCode, 64) << shard;
    EXPECT_NE(r.err.find("--shard"), std::string::npos) << r.err;
  }
  // A slice that happens to hold no page is no error.
  const RunOutcome empty = Fringe({"detect", "--shard", "2/2", page});
  // With a single page, shard 2/2 holds nothing, which is reported but still exits 0.
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_NE(empty.err.find("holds no pages"), std::string::npos);
}

}  // namespace
}  // namespace FringeTest
