// Options of review and of making outputs from a results file.
#include "app/fringe/review_cli.h"

namespace Tool {

// The results file is a required positional argument. The port is limited to 1..65535, and when
// omitted o.port keeps its earlier value.
void AddReviewCommand(CLI::App& app, Options& o) {
  CLI::App* review = app.add_subcommand(
      "review", "Look through a results file's pages in the browser and correct outlines");
  review->footer(
      "Serves on 127.0.0.1 only; prints the address to open (with its access token) as the\n"
      "first line and serves until interrupted (Ctrl-C). Saving appends correction lines to\n"
      "the results file; crop --from and draw --from then follow them.\n"
      "Exit codes: 0 stopped, 2 results file unusable, 64 wrong command line, 70 cannot listen");
  review->add_option("results", o.fromResults, "The results file (JSON Lines from --results)")
      ->required()
      ->type_name("RESULTS.jsonl");
  review->add_option("--port", o.port, "Port to listen on (default: a free one)")
      ->check(CLI::Range(1, 65535))
      ->type_name("N");
  review->add_flag("-q,--quiet", o.quiet, "No messages on standard error");
}

// Inputs become optional, and --from excludes them. CheckInputsOrFrom then insists on one of the
// two after parsing.
void AddFromOption(CLI::App* sub, CLI::Option* inputs, Options& o) {
  inputs->required(false);
  sub->add_option("--from", o.fromResults,
                  "Make the outputs again from the outlines in a results file, a page's latest "
                  "correction (saved by fringe review) first, without detecting again")
      ->excludes(inputs)
      ->type_name("RESULTS.jsonl");
}

void CheckInputsOrFrom(const CLI::App& app, const Options& o) {
  // CLI11's get_subcommands lists the subcommands given on the command line, so only a draw or
  // crop actually asked for is checked.
  for (const CLI::App* sub : app.get_subcommands()) {
    const std::string name = sub->get_name();
    if ((name == "draw" || name == "crop") && o.inputs.empty() && o.fromResults.empty()) {
      throw CLI::RequiredError(name + ": inputs or --from RESULTS.jsonl");
    }
  }
}

}  // namespace Tool
