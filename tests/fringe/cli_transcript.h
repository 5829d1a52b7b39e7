// What a command-line case produced, in the shape its reference file holds:
// standard output line by line and a summary of every file the case wrote.
#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/test_environment.h"

namespace FringeTest {

// Standard output as JSON: a line holding a JSON object becomes that object
// without its timings ("times_ms"), any other line stays text; the case's
// folder is written "<tmp>" wherever it appears.
nlohmann::json OutputLines(const std::string& out, const ScratchFolder& folder);

// Every file under folder that is not one of inputs, by relative path: an
// image as "WxH, N bands, FORMAT[, max M for 16 bits][, icc CRC], crc CRC"
// (CRCs of the profile and of the whole file), a results file (.jsonl) as
// OutputLines of its content in sorted order, anything else as its size in bytes.
nlohmann::json WrittenFiles(const ScratchFolder& folder, const std::set<std::string>& inputs);

// j with every non-integer number rounded to 10 significant digits: the
// refined answers' sums may round differently under another optimisation
// level. (The module's own answers are held to the last bit elsewhere.)
nlohmann::json Rounded(const nlohmann::json& j);

}  // namespace FringeTest
