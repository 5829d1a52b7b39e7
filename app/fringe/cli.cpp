// Command-line parsing with CLI11.
#include "app/fringe/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/fringe/exit_codes.h"
#include "app/fringe/image_saver.h"
#include "app/fringe/review_cli.h"
#include "app/fringe/shard.h"
#include "app/pages/page_loader.h"

#ifndef FRINGE_VERSION
// A build that defines no FRINGE_VERSION still compiles, and its --version then prints "fringe 0".
#define FRINGE_VERSION "0"
#endif

namespace Tool {

namespace {

constexpr const char* kDescription =
    "fringe finds the photograph on flatbed scans: its four corners, the angle it is turned\n"
    "by and a confidence, with the Fringe module run exactly as the host runs it. It can\n"
    "also draw the outline on the page and cut the photo out straightened.";

// The reference (coordinates, inputs, JSON fields) lives in fringe(1) and
// docs/json.md; the help keeps what a command line needs.
constexpr const char* kFooter = R"(Exit codes:
  0    every page had a photo
  1    some page had no photo
  2    some input could not be read, decoded, or was refused (too large, not an image)
  64   wrong command line
  70   internal failure: the module could not be loaded or run, a worker process died or
       a page overran --page-timeout
  73   an output file could not be written
  130  interrupted (SIGINT, Ctrl-C); 143 terminated (SIGTERM): run again to resume
  A batch exits with the most serious of its pages' codes.

Examples:
  fringe detect scan.jpg
  fringe all scan.jpg -o out
  fringe crop --json -j 4 --results done.jsonl scans/ -o photos

Every option: fringe --help-all. Coordinates, inputs and JSON fields: man fringe.)";

// A first word that is no subcommand: named, with the valid ones listed.
// CLI11 would only say that a subcommand is required.
bool UnknownSubcommand(const CLI::App& app, int argc, char** argv) {
  // With no arguments, or a first word that starts with '-' (--help, --version), CLI11 handles the
  // command line itself.
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string word = argv[1];
  std::string valid;
  // The always-true filter returns every registered subcommand, not only parsed ones. For "fringe
  // dtect x.jpg" none matches, so the message names 'dtect' and lists each subcommand's name,
  // joined by ", ".
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_name() == word) return false;
    valid += (valid.empty() ? "" : ", ") + sub->get_name();
  }
  std::fprintf(stderr, "fringe: unknown subcommand '%s'; valid subcommands: %s\n", word.c_str(),
               valid.c_str());
  return true;
}

// Every subcommand binds to the same Options by reference; only the parsed subcommand writes to
// it. The returned inputs option lets draw and crop hand it on to AddFromOption.
CLI::Option* AddCommon(CLI::App* sub, Options& o) {
  CLI::Option* inputs = sub->add_option("inputs", o.inputs, "Image files or folders")
                            ->required()
                            ->type_name("FILE|DIR");
  sub->add_flag("--json", o.json, "Print one JSON object per page (JSON Lines)");
  // CLI11 refuses values outside 1..1024 with a parse error; when -j is not given, o.jobs keeps
  // its default.
  sub->add_option("-j,--jobs", o.jobs, "Pages processed in parallel (default: one per core)")
      ->check(CLI::Range(1, 1024))
      ->type_name("N");
  sub->add_option("--results", o.resultsFile,
                  "Append each page's JSON result to FILE; pages already in it are skipped, "
                  "so an interrupted batch resumes where it stopped")
      ->type_name("FILE");
  sub->add_flag("-q,--quiet", o.quiet, "No progress or summary on standard error");
  // capture_default_str shows the value Options starts with in the help; 0 means no limit.
  sub->add_option("--page-timeout", o.pageTimeout,
                  "Seconds a page may take; a page still running then is stopped and reported "
                  "as failed (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0, 86400))
      ->type_name("SECONDS");
  sub->add_option(
         "--module", o.modulePath,
         "The module file (default: Fringe.9zf next to fringe, or in ../lib/fringe once installed)")
      ->type_name("FILE");
  // Values outside 27..kModuleMaxSide are rejected before o.page.maxSide is set.
  sub->add_option("--max-side", o.page.maxSide,
                  "Detect on a copy no larger than N pixels a side; corners are scaled back. "
                  "Needed for pages above 32767 pixels a side")
      ->check(CLI::Range(27, kModuleMaxSide))
      ->type_name("N");
  // A flag with a callback stores nothing itself; giving --raw only clears refine.
  sub->add_flag_callback(
      "--raw", [&o] { o.page.refine = false; },
      "Report, draw and crop the module's answer as it stands: no page preparation, no "
      "refinement");
  sub->add_option("--photos", o.page.photosHint,
                  "How many prints each page holds: fringe reports what it finds and warns "
                  "when the count differs")
      ->check(CLI::Range(1, 64))
      ->type_name("N");
  sub->add_flag("--single", o.page.single,
                "One photo per page, as the module sees the whole page (no search for "
                "several prints)");
  // The bounds are uint64_t so that 1 << 40 is computed in 64 bits instead of overflowing an int.
  sub->add_option("--max-pixels", o.page.maxPixels,
                  "Refuse files whose header promises more pixels than this")
      ->capture_default_str()
      ->check(CLI::Range(uint64_t{1}, uint64_t{1} << 40))
      ->type_name("N");
  sub->add_option("--pdf-dpi", o.page.pdfDpi, "Resolution PDF pages are rendered at")
      ->capture_default_str()
      ->check(CLI::Range(10, 2400))
      ->type_name("DPI");
  // The validator below runs before this callback, so malformed text never reaches it.
  sub->add_option_function<std::string>(
         "--shard",
         [&o](const std::string& text) {
           Shard shard;
           // The result of ParseShard is not checked here because the validator has already
           // rejected text it refuses. For example, "2/3" sets index and count from the parsed
           // Shard.
           ParseShard(text, shard);
           o.shardIndex = shard.index;
           o.shardCount = shard.count;
         },
         "Process only slice K of N of the inputs (by sorted name), for splitting a batch over "
         "machines; join the results with fringe merge")
      ->check(CLI::Validator(
          [](const std::string& text) {
            Shard shard;
            return ParseShard(text, shard);
          },
          ""))
      ->type_name("K/N");
  return inputs;
}

// The outline and photo flags choose which format options a subcommand gets; -o is required by all
// three writing subcommands.
void AddWriting(CLI::App* sub, Options& o, bool outline, bool photo) {
  sub->add_option("-o,--output", o.page.outputDir, "Folder for the written files")
      ->required()
      ->type_name("DIR");
  if (outline) {
    sub->add_option("--outline-format", o.page.outlineFormat, "jpg or png")
        ->capture_default_str()
        ->check(CLI::IsMember({"jpg", "png"}));
  }
  if (photo) {
    sub->add_option("--format", o.page.photoFormat,
                    "Photo file format: png, jpg, tif or webp (default: the input's own, "
                    "PNG where it cannot be written)")
        ->check(CLI::IsMember({"png", "jpg", "tif", "webp"}));
    sub->add_flag("--eight-bit", o.page.eightBit,
                  "Write 8-bit photos from 16-bit scans too (PNG and TIFF photos keep 16 bits "
                  "otherwise)");
    sub->add_option("--margin", o.page.margin, "Pixels kept around the photo on every side")
        ->capture_default_str()
        ->check(CLI::Range(0, 10000));
  }
  // Only "inner" sets pictureEdge; "outer" clears it, and leaving --edge out keeps the default.
  sub->add_option_function<std::string>(
         "--edge", [&o](const std::string& edge) { o.page.pictureEdge = edge == "inner"; },
         "For prints with a white margin: outer (the paper's edge, default) or inner (the "
         "picture inside the margin)")
      ->check(CLI::IsMember({"outer", "inner"}))
      ->type_name("outer|inner");
  sub->add_option("--quality", o.page.quality, "JPEG and WebP quality")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
}

// Headings that group a subcommand's options in its help.
void GroupOptions(CLI::App* sub) {
  // One table serves all four subcommands. get_option_no_throw returns null for options a
  // subcommand lacks (detect has no --output), so those names are skipped.
  const std::pair<const char*, std::vector<const char*>> groups[] = {
      {"Batch", {"--json", "--jobs", "--results", "--quiet", "--page-timeout", "--shard"}},
      {"Reading and detection", {"--module", "--max-side", "--raw", "--max-pixels", "--pdf-dpi"}},
      {"Written files",
       {"--output", "--outline-format", "--format", "--eight-bit", "--margin", "--edge",
        "--quality"}},
  };
  for (const auto& [heading, names] : groups) {
    for (const char* name : names) {
      if (CLI::Option* option = sub->get_option_no_throw(name)) option->group(heading);
    }
  }
}

}  // namespace

// Registers every subcommand and option on one local Options, reports an unknown first word,
// parses, then derives the command and which files to write from the chosen subcommand.
std::optional<Options> ParseCommandLine(int argc, char** argv, int& exitCode) {
  Options o;
  CLI::App app(kDescription, "fringe");
  app.set_version_flag("--version", std::string("fringe ") + FRINGE_VERSION);
  // Exactly one subcommand must be given; none or two is a parse error.
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every subcommand and exit");

  CLI::App* detect =
      app.add_subcommand("detect", "Print each page's corners, angle and confidence");
  CLI::App* draw = app.add_subcommand("draw", "Also write each page with the outline drawn on it");
  CLI::App* crop = app.add_subcommand("crop", "Also write each photo cut out and straightened");
  CLI::App* all = app.add_subcommand("all", "Write both the outline picture and the photo");
  CLI::App* merge = app.add_subcommand(
      "merge", "Join results files (shards, resumed runs) into one, a line per page, on stdout");
  // merge shares o.inputs for its results files and gets none of the common options.
  merge->add_option("files", o.inputs, "Results files (JSON Lines)")->required()->type_name("FILE");
  AddReviewCommand(app, o);
  for (CLI::App* sub : {detect, all}) AddCommon(sub, o);
  for (CLI::App* sub : {draw, crop}) AddFromOption(sub, AddCommon(sub, o), o);
  AddWriting(draw, o, true, false);
  AddWriting(crop, o, false, true);
  AddWriting(all, o, true, true);
  // merge and the review command keep CLI11's default grouping.
  for (CLI::App* sub : {detect, draw, crop, all}) GroupOptions(sub);
  // Set last so that the subcommands' help stays short.
  app.footer(kFooter);

  // This check runs before parse, because CLI11 would otherwise report only that a subcommand is
  // required.
  if (UnknownSubcommand(app, argc, argv)) {
    exitCode = kExitUsage;
    return std::nullopt;
  }
  try {
    app.parse(argc, argv);
    // Called inside the try, so any CLI::ParseError it throws takes the same path as a parse
    // failure.
    CheckInputsOrFrom(app, o);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, the version or the error message and returns 0 for help or version.
    // Any other code becomes kExitUsage.
    const int rc = app.exit(e);
    exitCode = rc == 0 ? kExitOk : kExitUsage;
    return std::nullopt;
  }
  // Without a filter, get_subcommands lists only the parsed subcommands, of which there is exactly
  // one.
  for (CLI::App* sub : app.get_subcommands()) o.command = sub->get_name();
  // detect, merge and review write no files; draw writes outlines, crop writes photos, and all
  // writes both.
  o.page.outputs.outline = o.command == "draw" || o.command == "all";
  o.page.outputs.photo = o.command == "crop" || o.command == "all";
  return o;
}

}  // namespace Tool
