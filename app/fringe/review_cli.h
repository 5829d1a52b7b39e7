// The command line of reviewing: the `review` subcommand and `--from` on
// draw and crop, which take a results file instead of pages.
#pragma once

#include <CLI/CLI.hpp>

#include "app/fringe/options.h"

namespace Tool {

void AddReviewCommand(CLI::App& app, Options& o);

// Adds --from RESULTS to sub, which then needs either it or inputs.
void AddFromOption(CLI::App* sub, CLI::Option* inputs, Options& o);

// Throws CLI::RequiredError when draw or crop got neither inputs nor --from.
void CheckInputsOrFrom(const CLI::App& app, const Options& o);

}  // namespace Tool
