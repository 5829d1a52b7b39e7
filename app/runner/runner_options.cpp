// Parsing the runner's command line with CLI11.
#include "app/runner/runner_options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/exit_codes.h"

namespace Runner {

namespace {

using enum App::ExitCode;

// The text CLI11 prints at the head of every help. The no-option case it describes matches the
// defaults in Options together with the photo ParseCommandLine sets before parsing.
constexpr const char* kDescription =
    "fringe-runner: one complete filter run of a module file through the stand-in host, or a\n"
    "set of synthetic pages whose results two builds of the module are compared on.\n"
    "Without options: a 2000 x 1500 RGB scan with a photo turned 7 degrees.";

// Printed after the option list. The short help puts kShortFooter above it.
constexpr const char* kFooter = R"(Exit codes:
  0    as expected
  1    a run failed or results differ
  64   wrong command line
  70   the module could not be loaded or run)";

// The headings --help leaves out, and how to see them.
constexpr const char* kDocumentGroup = "Document";
// The CallForHelp handler matches this name by string, so the help filter follows any rename made
// here.
constexpr const char* kHostGroup = "Host behaviour";
constexpr const char* kShortFooter =
    "Document and host behaviour options: fringe-runner --help-all";

// Splits text at separator and requires each part to parse fully as a double and exactly count
// parts in all. With count 4, "10,20,300,400" gives {10, 20, 300, 400}, "1,,2,3" throws on the
// empty part, and "1,2,3" throws on the count. Both errors are CLI::ValidationError, so CLI11
// reports them as a wrong command line.
std::vector<double> Numbers(const std::string& option, const std::string& text, size_t count,
                            char separator) {
  std::vector<double> numbers;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) {
    char* end = nullptr;
    double value = std::strtod(part.c_str(), &end);
    // end must reach the terminator: for "12px", strtod stops at 'p' and the part is refused.
    if (part.empty() || *end != '\0') {
      throw CLI::ValidationError(option, "'" + part + "' is not a number");
    }
    numbers.push_back(value);
  }
  if (numbers.size() != count) {
    throw CLI::ValidationError(option,
                               "takes " + std::to_string(count) + " numbers, got '" + text + "'");
  }
  return numbers;
}

// Base-10 whole number within the inclusive range low to high. "", "12abc" and anything outside
// the range throw a ValidationError naming the option.
int64_t Integer(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw CLI::ValidationError(option, "'" + text + "' is not a whole number from " +
                                           std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// What the options build besides the Options fields themselves.
struct Pending {
  // Held apart from Options because the photo can only be settled after every option is read, when
  // the final size is known (see FinishPage).
  bool blank = false;
  std::optional<Synth::PhotoRecipe> photo;
};

void AddModule(CLI::App& app, Options& o) {
  const char* group = "Module";
  app.add_option("--module", o.module, "Module file (default: Fringe.9zf beside this program)")
      ->type_name("PATH")
      ->group(group);
  app.add_flag("--private", o.privateCopy, "Load a private copy of the module file")->group(group);
}

void AddDocument(CLI::App& app, Options& o) {
  const char* g = kDocumentGroup;
  app.add_option_function<std::string>(
         "--size",
         [&o](const std::string& size) {
           // Splits at the first 'x': "2000x1500" gives 2000 and 1500. "20x15x3" fails because
           // "15x3" is not a whole number. Each side must be 1 to 65535.
           size_t x = size.find('x');
           if (x == std::string::npos) {
             throw CLI::ValidationError("--size", "takes WIDTHxHEIGHT, got '" + size + "'");
           }
           o.width = static_cast<int32_t>(Integer("--size", size.substr(0, x), 1, 65535));
           o.height = static_cast<int32_t>(Integer("--size", size.substr(x + 1), 1, 65535));
         },
         "Document size in pixels")
      ->type_name("WxH")
      ->group(g);
  // gray and rgb map to 1 and 3. A number is checked from -32768 to 65535 and then narrowed to
  // int16_t, so 65535 arrives as -1.
  app.add_option_function<std::string>(
         "--mode",
         [&o](const std::string& mode) {
           // Any 16-bit value is let through, to play a broken host.
           o.imageMode = mode == "gray" ? int16_t{1}
                         : mode == "rgb"
                             ? int16_t{3}
                             : static_cast<int16_t>(Integer("--mode", mode, -32768, 65535));
         },
         "Image mode: gray, rgb or any 16-bit number")
      ->type_name("gray|rgb|N")
      ->group(g);
  app.add_flag("--alpha", o.alpha, "A transparency plane after the colours (filter case 4)")
      ->group(g);
  app.add_option_function<int16_t>(
         "--planes", [&o](int16_t planes) { o.planes = planes; },
         "Planes announced (default: from the mode and --alpha)")
      ->type_name("N")
      ->group(g);
  app.add_option_function<std::string>(
         "--rect",
         [&o](const std::string& text) {
           // Four numbers in the order top, left, bottom, right. The casts drop any fraction
           // toward zero, so "0.9,0,10,10" gives top 0.
           std::vector<double> r = Numbers("--rect", text, 4, ',');
           o.rect = std::array<int32_t, 4>{static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]),
                                           static_cast<int32_t>(r[2]), static_cast<int32_t>(r[3])};
         },
         "Filter rectangle (default: the whole document)")
      ->type_name("T,L,B,R")
      ->group(g);
  app.add_option_function<int16_t>(
         "--case", [&o](int16_t filterCase) { o.filterCase = filterCase; },
         "Filter case (default 1, 2 with --rect, 4 or 5 with --alpha)")
      ->type_name("N")
      ->group(g);
  app.add_option("--budget", o.budget, "Largest memory budget announced at prepare")
      ->type_name("BYTES")
      ->group(g);
  app.add_option("--raw", o.rawFile, "Pixels from FILE (planes of a pixel together, rows tight)")
      ->type_name("FILE")
      ->group(g);
}

void AddSyntheticPage(CLI::App& app, Options& o, Pending& pending) {
  const char* g = kDocumentGroup;
  // The option pointer is kept so that --blank can exclude it; CLI11 then refuses the two
  // together.
  CLI::Option* photo = app.add_option_function<std::string>(
                              "--photo",
                              [&pending](const std::string& text) {
                                std::vector<double> p = Numbers("--photo", text, 5, ',');
                                // Stored in Pending rather than o.page, so that FinishPage can
                                // tell an explicit photo from the default one.
                                pending.photo = Synth::PhotoRecipe{p[0], p[1], p[2], p[3], p[4]};
                              },
                              "The synthetic photo's centre, size and angle")
                           ->option_text("CX,CY,W,H,DEG")
                           ->group(g);
  app.add_flag("--blank", pending.blank, "A page without a photo")->excludes(photo)->group(g);
  app.add_option("--seed", o.page.seed, "Seed of the synthetic page's texture")
      ->type_name("N")
      ->group(g);
  app.add_option("--noise", o.page.noise, "Noise of the synthetic page")
      ->type_name("SIGMA")
      ->group(g);
  app.add_flag("--lid-shadow", o.page.lidShadow, "The shadow of a scanner lid along an edge")
      ->group(g);
}

void AddHost(CLI::App& app, Options& o) {
  const char* g = kHostGroup;
  // The range starts at 1, so the field's default of 0 can only come from leaving the option out.
  app.add_option("--cancel-at", o.cancelAt, "The abort test answers cancel from its N-th call on")
      ->type_name("N")
      ->check(CLI::Range(1, 2147483647))
      ->group(g);
  app.add_option("--continues", o.continues, "Continue selectors to send")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 1000))
      ->group(g);
  app.add_option("--row-padding", o.rowPadding, "Bytes after each row of the input buffer")
      ->type_name("N")
      ->check(CLI::Range(0, 1 << 20))
      ->group(g);
  app.add_flag("--bottom-up", o.bottomUp, "Input rows last to first (negative row distance)")
      ->group(g);
}

void AddPageSets(CLI::App& app, Options& o) {
  const char* g = "Page sets, one at a time (comparing two builds of the module)";
  // Builds one callback per mode. mode is captured by value, so --golden and --compare each keep
  // their own, while o is shared by reference and must outlive parsing.
  auto set = [&o](Mode mode) {
    return [&o, mode](const std::string& file) {
      o.mode = mode;
      o.resultsFile = file;
    };
  };
  CLI::Option* golden =
      app.add_option_function<std::string>("--golden", set(Mode::kGolden),
                                           "Run the golden pages, write their results to FILE")
          ->option_text("FILE")
          ->group(g);
  CLI::Option* sweep =
      app.add_option_function<std::vector<std::string>>(
             "--sweep",
             [&o](const std::vector<std::string>& words) {
               o.mode = Mode::kSweep;
               // expected(3) guarantees words holds three entries. The seed range stops at
               // INT64_MAX, so the cast to uint64_t never changes the value.
               o.sweepCount = static_cast<int>(Integer("--sweep", words[0], 1, 1000000));
               o.sweepSeed = static_cast<uint64_t>(Integer("--sweep", words[1], 0, INT64_MAX));
               o.resultsFile = words[2];
             },
             "Run COUNT pages drawn from SEED, write their results to FILE")
          ->expected(3)
          ->option_text("COUNT SEED FILE")
          ->group(g);
  app.add_option_function<std::string>("--compare", set(Mode::kCompare),
                                       "Run the pages FILE names and compare with its results")
      ->option_text("FILE")
      ->excludes(golden)
      ->excludes(sweep)
      ->group(g);
  // Together with the two excludes on --compare, this makes the three page sets mutually
  // exclusive: any two on one command line is a parse error.
  golden->excludes(sweep);
}

// The page the document's options describe.
void FinishPage(Options& o, const Pending& pending) {
  // blank comes first (CLI11 already refuses it with --photo), then an explicit photo, then a
  // default scaled to a changed size. At 2000 x 1500 the photo set at the start of
  // ParseCommandLine stays. Example: --size 1000x750 gives centre 500, 380.0, size 600 x 410.0 and
  // angle 7. The factors are the default photo's 1000/2000, 760/1500, 1200/2000 and 820/1500.
  if (pending.blank) {
    o.page.photo.reset();
  } else if (pending.photo) {
    o.page.photo = pending.photo;
  } else if (o.width != 2000 || o.height != 1500) {
    // The default photo scaled to the chosen size.
    o.page.photo =
        Synth::PhotoRecipe{o.width * 0.5, o.height * 0.5067, o.width * 0.6, o.height * 0.5467, 7.0};
  }
  o.page.width = o.width;
  o.page.height = o.height;
  // Only mode 1 counts as gray. 3 and every other number give a colour page.
  o.page.color = o.imageMode != 1;
  o.page.alpha = o.alpha;
}

}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                        int& exitCode) {
  Options options;
  // Set before parsing so that --seed, --noise and --lid-shadow write into a recipe that already
  // holds the default photo. FinishPage may replace the photo afterwards.
  options.page.photo = Synth::PhotoRecipe{1000, 760, 1200, 820, 7.0};
  Pending pending;
  CLI::App app(kDescription, "fringe-runner");
  app.set_help_all_flag("--help-all", "Print every option and exit");
  AddModule(app, options);
  AddDocument(app, options);
  AddSyntheticPage(app, options, pending);
  AddHost(app, options);
  AddPageSets(app, options);
  app.footer(kFooter);
  try {
    // The option callbacks run inside parse and write into options and pending. Their
    // ValidationErrors reach the ParseError handler below.
    app.parse(argc, argv);
  } catch (const CLI::CallForAllHelp& help) {
    exitCode = app.exit(help, out, err);
    return std::nullopt;
  } catch (const CLI::CallForHelp& help) {
    // The short help: the everyday options, the rest under --help-all.
    for (CLI::Option* option : app.get_options()) {
      if (option->get_group() == kDocumentGroup || option->get_group() == kHostGroup) {
        option->group("");
      }
    }
    app.footer(std::string(kShortFooter) + "\n\n" + kFooter);
    exitCode = app.exit(help, out, err);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    // app.exit prints the message and returns 0 for CLI11's success signals and nonzero otherwise.
    // Only the nonzero case becomes kExitUsage.
    exitCode = app.exit(error, out, err) == 0 ? kExitOk : kExitUsage;
    return std::nullopt;
  }
  // Reached only after a successful parse, when every option has been applied, so the final width,
  // height, mode and alpha are known here.
  FinishPage(options, pending);
  exitCode = kExitOk;
  return options;
}

}  // namespace Runner
