// Dealing pages out to shards by the sorted order of their names.
#include "app/fringe/shard.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace Tool {

namespace {

// Upper bound on N.
constexpr int kMaxShards = 1000000;

// The whole text must be an int. "3x" and "" fail, and from_chars rejects a leading '+' or space,
// while "-1" is caught by the later range check.
bool ReadInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// shard is left unchanged unless the text is valid.
std::string ParseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  Shard s;
  if (slash == std::string::npos || !ReadInt(text.substr(0, slash), s.index) ||
      !ReadInt(text.substr(slash + 1), s.count)) {
    return "--shard takes K/N, e.g. 3/8; got '" + text + "'";
  }
  if (s.count < 1 || s.count > kMaxShards || s.index < 1 || s.index > s.count) {
    return "--shard K/N needs 1 <= K <= N <= " + std::to_string(kMaxShards) + "; got '" + text +
           "'";
  }
  shard = s;
  return "";
}

// Entries are ranked by display name, and shard K keeps ranks where rank mod N equals K-1. For
// example, 3/8 keeps ranks 2, 10 and 18. The stable sort keeps equal names in their input order.
std::vector<InputEntry> ShardOf(const std::vector<InputEntry>& entries, const Shard& shard) {
  if (shard.count == 1) return entries;
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return entries[a].task.display < entries[b].task.display;
  });
  std::vector<bool> keep(entries.size(), false);
  for (size_t rank = 0; rank < order.size(); ++rank) {
    keep[order[rank]] =
        rank % static_cast<size_t>(shard.count) == static_cast<size_t>(shard.index - 1);
  }
  std::vector<InputEntry> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (keep[i]) out.push_back(entries[i]);
  }
  return out;
}

}  // namespace Tool
