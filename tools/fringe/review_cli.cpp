// Options of review and of making outputs from a results file.
#include "review_cli.h"

namespace Fringe {

// The positional results file goes into fromResults, the same field that --from fills for draw and
// crop.
void AddReviewCommand(CLI::App& app, Options& o) {
  CLI::App* review = app.add_subcommand(
      "review",
      "Serve a page on 127.0.0.1 to look through a results file's pages and correct outlines; "
      "prints the address to open first, serves until interrupted (Ctrl-C)");
  review->add_option("results", o.fromResults, "The results file (JSON Lines from --results)")
      ->required()
      ->type_name("RESULTS.jsonl");
  review->add_option("--port", o.port, "Port to listen on (default: a free one)")
      ->check(CLI::Range(1, 65535))
      ->type_name("N");
  review->add_flag("-q,--quiet", o.quiet, "No messages on standard error");
}

// Makes the inputs optional and lets --from stand in for them; excludes() makes giving both a
// parse error. CheckInputsOrFrom then enforces that at least one of them is present.
void AddFromOption(CLI::App* sub, CLI::Option* inputs, Options& o) {
  inputs->required(false);
  sub->add_option("--from", o.fromResults,
                  "Make the outputs again from the outlines in a results file, a page's latest "
                  "correction (saved by fringe review) first, without detecting again")
      ->excludes(inputs)
      ->type_name("RESULTS.jsonl");
}

// Runs after parsing and checks only the draw and crop subcommands; throwing CLI::RequiredError
// lets it be reported like any other parse error.
void CheckInputsOrFrom(const CLI::App& app, const Options& o) {
  for (const CLI::App* sub : app.get_subcommands()) {
    const std::string name = sub->get_name();
    if ((name == "draw" || name == "crop") && o.inputs.empty() && o.fromResults.empty()) {
      throw CLI::RequiredError(name + ": inputs or --from RESULTS.jsonl");
    }
  }
}

}  // namespace Fringe
