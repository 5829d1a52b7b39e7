// Splitting a large batch over machines: --shard K/N keeps the K-th of N
// slices of the inputs. Pages are dealt out in the sorted order of their
// names, so every job runner that starts the N shards with the same inputs
// covers each page exactly once, whatever order it listed them in.
#pragma once

#include <string>
#include <vector>

#include "app/fringe/input_walk.h"

namespace Tool {

struct Shard {
  int index = 1;  // K, from 1
  int count = 1;  // N
};

// Reads "K/N" (1 <= K <= N). Returns an error message, empty when valid.
std::string ParseShard(const std::string& text, Shard& shard);

// The entries of shard K of N, in their original order.
std::vector<InputEntry> ShardOf(const std::vector<InputEntry>& entries, const Shard& shard);

}  // namespace Tool
