// What produced a results line: the subcommand, the settings that change a
// page's outputs and the output folder. A resumed batch trusts a recorded
// page only when its record matches the current run and its files still exist.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/fringe/options.h"
#include "app/fringe/page_result.h"

namespace Tool {

// {"command", "output", "settings": {...}} for the run o describes.
nlohmann::json RunRecord(const Options& o);

// Why a recorded page must be processed again under the current run, or an
// empty string when it can be skipped. recorded is null for lines written
// without a record.
std::string RedoReason(const nlohmann::json& recorded, const nlohmann::json& current,
                       const PageResult& result);

}  // namespace Tool
