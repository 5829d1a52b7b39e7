// fringe-accuracy: scores the module's raw answers and the refined outlines
// side by side on pages whose true outline is known.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/accuracy/memory_detector.h"
#include "app/accuracy/module_detector.h"
#include "app/accuracy/multi_report.h"
#include "app/accuracy/page_cases.h"
#include "app/accuracy/page_io.h"
#include "app/accuracy/real_scans.h"
#include "app/accuracy/report.h"
#include "app/accuracy/run.h"
#include "app/exit_codes.h"
#include "pageanalysis/aligned_profile.h"
#include "pageanalysis/side_reading.h"
#include "synth/hard_pages.h"

namespace {

using enum App::ExitCode;

// One field per command-line option, filled in by CLI11 in main. Run picks the mode from these
// fields: multi-print modes first, then --truth, then --pages, else generated recipes.
struct Settings {
  int generate = 0;
  uint32_t seed = 1;
  std::string kinds;
  std::string pages;
  std::string truth;  // real scans' truth file
  std::string write;
  std::string module;
  bool inMemory = false;
  bool noPrepare = false;
  bool byKind = false;
  bool perPage = false;
  std::string jsonFile;
  std::string inspect;               // page name, to print its sides' profiles
  std::vector<std::string> recipes;  // single pages: kind,seed,width,height
  int multi = 0;                     // generated pages with several prints
  bool findPrints = false;           // hard pages through the search for every print
  std::string realScans;             // a folder with truth.json of measured prints
};

// kind,seed,width,height: one page of the set's kind, as the tests make them.
Synth::HardPageRecipe ParseRecipe(const std::string& text) {
  // Fields are split on commas. A missing field comes back empty and fails the check below, and
  // anything after the fourth comma is ignored.
  std::stringstream in(text);
  std::string kind, seed, width, height;
  std::getline(in, kind, ',');
  std::getline(in, seed, ',');
  std::getline(in, width, ',');
  std::getline(in, height, ',');
  const auto k = Synth::HardKindFromName(kind);
  if (!k || seed.empty() || width.empty() || height.empty())
    throw CLI::ValidationError("--recipe", "expected kind,seed,width,height, not \"" + text + "\"");
  // std::stoul and std::stoi throw invalid_argument or out_of_range, both logic_error, on text
  // that is not a number. Any logic_error from this block becomes a usage error. Leading digits
  // such as "12x" parse as 12.
  try {
    return Synth::MakeHardPageRecipe(*k, static_cast<uint32_t>(std::stoul(seed)), std::stoi(width),
                                     std::stoi(height));
  } catch (const std::logic_error&) {
    throw CLI::ValidationError("--recipe", "expected numbers in \"" + text + "\"");
  }
}

// An empty or comma-only --kinds list means every kind. An unknown name throws ValidationError,
// which main reports as a usage error.
std::vector<Synth::HardPageRecipe> SelectRecipes(const Settings& s) {
  std::set<Synth::HardKind> wanted;
  std::stringstream list(s.kinds);
  for (std::string name; std::getline(list, name, ',');) {
    if (name.empty()) continue;
    const auto kind = Synth::HardKindFromName(name);
    if (!kind) throw CLI::ValidationError("--kinds", "unknown kind \"" + name + "\"");
    wanted.insert(*kind);
  }
  std::vector<Synth::HardPageRecipe> recipes;
  // Walk the cycling set until enough pages of the wanted kinds are chosen.
  const int kinds = static_cast<int>(Synth::HardKind::kCount);
  // With a filter, the walk goes far enough to hold about generate pages of the wanted kinds. If
  // kCount were 20 with 2 kinds wanted and generate 10, span is 10 × 20 / 2 + 20 = 120; the extra
  // kinds term covers rounding and where the cycle starts.
  const int span =
      wanted.empty() ? s.generate : s.generate * kinds / static_cast<int>(wanted.size()) + kinds;
  for (const auto& recipe : Synth::HardPageSet(span, s.seed)) {
    if (!wanted.empty() && !wanted.count(recipe.kind)) continue;
    // The check comes before the push, so the loop stops once generate pages are held. The result
    // is shorter if the set runs out first, and with generate 0 it is empty.
    if (static_cast<int>(recipes.size()) == s.generate) break;
    recipes.push_back(recipe);
  }
  return recipes;
}

// ordered_json keeps insertion order, so the keys appear in the file in exactly this order.
nlohmann::ordered_json ScoreJson(const Accuracy::Score& s) {
  return {{"reported", s.reported},
          {"found", s.found},
          {"max_corner_error", s.maxCornerError},
          {"corner_errors", s.cornerError},
          {"angle_error", s.angleError}};
}

// Diagnostics: a side's typical profile and how it was read.
void PrintSide(int side, const PageAnalysis::AlignedProfile& p,
               const PageAnalysis::SideReading& r) {
  // Every field except slope comes from the reading r. side indexes kSideNames, so it must lie
  // within that table.
  std::printf(
      "side %d (%s): %s; edge at %.2f, polarity %+d, band %.1f, margin %s at %.2f; lid %.1f "
      "(expected %.1f), "
      "noise %.2f, slope %.5f\n",
      side, PageAnalysis::kSideNames[static_cast<size_t>(side)], r.note.c_str(), r.offset,
      r.polarity, r.bandWidth, r.margin ? "yes" : "no", r.innerOffset, r.lid, r.expectedLid,
      r.noise, p.slope);
  // Prints one line per profile sample: its offset, mean and roughness.
  for (int k = 0; k < p.Size(); ++k)
    std::printf("  %7.1f %8.2f %6.2f\n", p.OffsetOf(k), p.mean[static_cast<size_t>(k)],
                p.roughness[static_cast<size_t>(k)]);
}

void PrintCorners(const char* what, const PageAnalysis::Quad& q) {
  std::printf("%-8s", what);
  for (const auto& p : q) std::printf(" (%.2f, %.2f)", p.x, p.y);
  std::printf("\n");
}

// Each print of the real scans on its own, one row each, then the summary.
void ReportRealScans(PageAnalysis::Detector& detector, const PageAnalysis::PipelineOptions& options,
                     const Settings& s) {
  // The inspect hook is attached only when a page name was given. RunRealScans also receives that
  // name.
  const auto scans = Accuracy::ReadRealScans(s.truth);
  PageAnalysis::PipelineOptions inspecting = options;
  if (!s.inspect.empty()) inspecting.refinement.inspect = PrintSide;
  const std::vector<Accuracy::PageOutcome> real =
      Accuracy::RunRealScans(detector, scans, inspecting, s.inspect);
  for (const auto& o : real) {
    if (s.perPage) std::fprintf(stderr, "%s\n", Accuracy::PageLine(o).c_str());
    // Per-page lines go to standard error for every print, but corners and side notes are printed
    // only for the inspected print.
    if (o.name != s.inspect) continue;
    PrintCorners("module", o.rawAnswer.corners);
    PrintCorners("refined", o.refinedAnswer.corners);
    for (const std::string& side : o.sides) std::printf("  %s\n", side.c_str());
  }
  // Both tables are printed after every print has been run.
  std::printf("Accuracy on %zu real prints from %s, each print on its own\n\n%s\n%s", real.size(),
              s.truth.c_str(), Accuracy::RealScanTable(real).c_str(),
              Accuracy::SummaryTable(real).c_str());
}

// Pages with several prints: every print found, counted and scored.
int RunMulti(const Settings& s, PageAnalysis::Detector& detector) {
  // Only prepare comes from the settings; every other finder option keeps its default.
  PageAnalysis::FinderOptions options;
  options.pipeline.prepare = !s.noPrepare;
  std::vector<Accuracy::MultiOutcome> outcomes;
  // Each case is scored as soon as it is built, so outcomes keep the page order.
  const auto score = [&](const Accuracy::MultiCase& c) {
    outcomes.push_back(Accuracy::RunMultiCase(detector, c, options));
    if (s.perPage) std::fprintf(stderr, "%s\n", Accuracy::MultiPageLine(outcomes.back()).c_str());
  };
  std::string source;
  // The checks run in this order: --find-prints, then --real-scans, else generated multi-print
  // pages. main's option rules keep these modes from being combined.
  if (s.findPrints) {
    const auto recipes = SelectRecipes(s);
    for (const auto& recipe : recipes) {
      const Accuracy::PageCase page = Accuracy::GeneratedCase(recipe);
      Accuracy::MultiCase c{page.name, page.truth.kind, page.page, {}};
      // A hard page holds one print or none. A truth without a photo leaves the print list empty,
      // so any print reported is counted against it.
      if (page.truth.photo) c.prints.push_back({page.truth.corners, false});
      score(c);
    }
    source = std::to_string(recipes.size()) + " generated hard pages (one print or none), seed " +
             std::to_string(s.seed);
  } else if (!s.realScans.empty()) {
    const auto names = Accuracy::RealScanNames(s.realScans);
    for (const std::string& name : names) score(Accuracy::RealScanCase(s.realScans, name));
    source = std::to_string(names.size()) + " real scans from " + s.realScans;
  } else {
    for (const auto& recipe : Synth::MultiPrintSet(s.multi, s.seed)) {
      const Accuracy::MultiCase c = Accuracy::GeneratedMultiCase(recipe);
      if (!s.write.empty()) {
        // SavePage is given a copy, so c.page stays as built for the scoring below.
        Accuracy::PageBuffer copy = c.page;
        Accuracy::SavePage(copy, s.write + "/" + c.name + ".png");
      }
      score(c);
    }
    // The label gives s.multi, the count asked for, not the number of outcomes.
    source =
        std::to_string(s.multi) + " generated multi-print pages, seed " + std::to_string(s.seed);
  }
  std::printf("Accuracy on %s (%s)\n\n%s", source.c_str(),
              s.inMemory ? "analysis in memory" : "module through the stand-in host",
              Accuracy::MultiSummaryTable(outcomes).c_str());
  if (s.byKind) std::printf("\n%s", Accuracy::MultiKindTable(outcomes).c_str());
  return kExitOk;
}

// The detector is built once for all pages: either the in-memory analysis, or the module file from
// --module or the default beside the program.
int Run(const Settings& s) {
  std::unique_ptr<PageAnalysis::Detector> detector;
  if (s.inMemory) {
    detector = std::make_unique<Accuracy::MemoryDetector>();
  } else {
    detector = std::make_unique<Accuracy::ModuleDetector>(
        s.module.empty() ? Accuracy::ModuleNextToProgram() : s.module);
  }
  // The multi-print modes return here, so --truth, --pages and --recipe are not looked at.
  if (s.multi > 0 || !s.realScans.empty() || s.findPrints) return RunMulti(s, *detector);
  PageAnalysis::PipelineOptions options;
  options.prepare = !s.noPrepare;

  std::vector<Accuracy::PageOutcome> outcomes;
  std::ofstream json;
  // The file is opened before any page is scored, so an unwritable path fails at once; main
  // reports it with kExitInternal.
  if (!s.jsonFile.empty()) {
    json.open(s.jsonFile);
    if (!json) throw std::runtime_error(s.jsonFile + ": cannot write");
  }
  // Each page gets its own copy of the options, so the inspect hook is set only for the named
  // page.
  auto score = [&](const Accuracy::PageCase& c) {
    PageAnalysis::PipelineOptions pageOptions = options;
    if (c.name == s.inspect) pageOptions.refinement.inspect = PrintSide;
    outcomes.push_back(Accuracy::RunCase(*detector, c, pageOptions));
    if (c.name == s.inspect) {
      auto print = [](const char* what, const PageAnalysis::Quad& q) {
        std::printf("%-8s", what);
        for (const auto& p : q) std::printf(" (%.2f, %.2f)", p.x, p.y);
        std::printf("\n");
      };
      print("truth", c.truth.corners);
      print("module", outcomes.back().rawAnswer.corners);
      print("refined", outcomes.back().refinedAnswer.corners);
    }
    const Accuracy::PageOutcome& o = outcomes.back();
    if (s.perPage) std::fprintf(stderr, "%s\n", Accuracy::PageLine(o).c_str());
    // One JSON object per line is written as each page finishes, so a run that stops early still
    // leaves the lines for the pages already scored.
    if (json.is_open()) {
      nlohmann::ordered_json j{
          {"page", o.name},
          {"kind", o.kind},
          {"module", ScoreJson(o.raw)},
          {"refined", ScoreJson(o.refined)},
          {"status", o.status},
          {"sides", o.sides},
          {"margin", o.margin},
          {"preparations", o.preparations},
          {"times_ms", {{"detect", o.detectMs}, {"prepare", o.prepareMs}, {"refine", o.refineMs}}}};
      json << j.dump() << '\n';
    }
  };

  // Real scans are reported first. If nothing else was asked for, the run ends here; otherwise a
  // blank line separates the two reports.
  if (!s.truth.empty()) {
    ReportRealScans(*detector, options, s);
    if (s.generate == 0 && s.pages.empty() && s.recipes.empty()) return kExitOk;
    std::printf("\n");
  }

  std::string source;
  if (!s.pages.empty()) {
    const auto files = Accuracy::PagesWithTruth(s.pages);
    // An empty folder is an error, not an empty table.
    if (files.empty()) throw std::runtime_error(s.pages + ": no page with a truth file beside it");
    for (const auto& file : files) score(Accuracy::FolderCase(file));
    source = std::to_string(files.size()) + " pages from " + s.pages;
  } else {
    auto recipes = SelectRecipes(s);
    // --recipe pages follow the selected set. Without --generate, SelectRecipes returns none, so
    // only these pages are scored.
    for (const std::string& text : s.recipes) recipes.push_back(ParseRecipe(text));
    for (const auto& recipe : recipes) {
      const Accuracy::PageCase c = Accuracy::GeneratedCase(recipe);
      // With --write, each page and its truth file are written before the page is scored.
      if (!s.write.empty()) Accuracy::WriteCase(c, s.write);
      score(c);
    }
    source =
        std::to_string(recipes.size()) + " generated hard pages, seed " + std::to_string(s.seed);
  }

  std::printf("Accuracy on %s (%s)\n\n%s", source.c_str(),
              s.inMemory ? "analysis in memory" : "module through the stand-in host",
              Accuracy::SummaryTable(outcomes).c_str());
  if (s.byKind) std::printf("\n%s", Accuracy::KindTable(outcomes).c_str());
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "fringe-accuracy: the module's raw answers and the refined outlines, side by side, on pages "
      "whose\n"
      "true outline is known. Pages are generated (--generate N: the hard page set, every kind in "
      "turn)\n"
      "or read from a folder (--pages DIR: each image with NAME.truth.json beside it), or real "
      "scans\n"
      "listed in a truth file (--truth FILE: one row per print). A photo is found\n"
      "when all four corners lie within 10 px of the truth; corner errors are taken over every "
      "page\n"
      "where a photo was reported. Prints a Markdown table.",
      "fringe-accuracy"};
  Settings s;
  // The range starts at 1, so s.generate stays 0 only when --generate is not given; the checks
  // below rely on that.
  auto* generate = app.add_option("--generate", s.generate, "Generate N hard pages")
                       ->check(CLI::Range(1, 100000));
  auto* pages = app.add_option("--pages", s.pages, "Score the pages in this folder")
                    ->check(CLI::ExistingDirectory);
  generate->excludes(pages);
  app.add_option("--truth", s.truth,
                 "Also score the real scans listed in this truth file (each print on its own)")
      ->check(CLI::ExistingFile);
  // --multi cannot be combined with --generate or --pages.
  auto* multi = app.add_option("--multi", s.multi,
                               "Generate N pages holding several prints each (every kind in turn)")
                    ->check(CLI::Range(1, 100000))
                    ->excludes(generate, pages);
  // Rejected without --generate, because the pages it searches are the generated hard set.
  app.add_flag("--find-prints", s.findPrints,
               "With --generate: look for every print on the hard pages, as fringe does, and "
               "count the prints reported")
      ->needs(generate);
  // Excludes --generate, --pages and --multi, so RunMulti sees at most one of its three sources.
  app.add_option("--real-scans", s.realScans,
                 "Find every print on the scans listed in DIR/truth.json")
      ->check(CLI::ExistingDirectory)
      ->excludes(generate, pages, multi);
  app.add_option("--seed", s.seed, "Seed of the generated set");
  app.add_option("--kinds", s.kinds,
                 "Only these kinds, comma separated: plain, white-border, shadow-band, "
                 "shadow-ramp, sheared, bed-strip, grey-lid, uneven-lid, low-contrast, dark-photo, "
                 "heavy-noise, jpeg, off-page, dust, blank, rounded, thin-margin, light-side, "
                 "deep-band, jpeg-420")
      ->needs(generate);
  app.add_option("--write", s.write,
                 "Also write the generated pages and truth files into this folder");
  auto* module = app.add_option("--module", s.module,
                                "Module file (default: Fringe.9zf next to this program)");
  app.add_flag("--in-memory", s.inMemory, "Run the analysis in memory instead of the module")
      ->excludes(module);
  app.add_flag("--no-prepare", s.noPrepare,
               "Refine the module's first answer only; no page preparation");
  app.add_flag("--by-kind", s.byKind, "Add a table kind by kind");
  app.add_flag("--per-page", s.perPage, "A line per page on standard error");
  app.add_option("--json", s.jsonFile, "Write one JSON object per page to this file");
  app.add_option("--recipe", s.recipes,
                 "Also score this page of the set: kind,seed,width,height (diagnostics)")
      ->excludes(pages);
  app.add_option("--inspect", s.inspect,
                 "Print the profiles across each side of the named page (diagnostics)");
  // CLI11 reports --help as a ParseError too. app.exit prints the message and returns 0 for help,
  // so help exits with kExitOk and every other parse error with kExitUsage.
  try {
    app.parse(argc, argv);
    // Raised as RequiredError when no source is given, so it is printed and exits like any other
    // parse error.
    if (s.generate == 0 && s.pages.empty() && s.recipes.empty() && s.truth.empty() &&
        s.multi == 0 && s.realScans.empty())
      throw CLI::RequiredError("--generate, --pages, --multi, --real-scans or --truth");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  try {
    // Started only after the arguments parsed, and given the program path.
    Accuracy::StartImageLibrary(argv[0]);
    return Run(s);
  } catch (const CLI::Error& e) {
    std::fprintf(stderr, "fringe-accuracy: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fringe-accuracy: %s\n", e.what());
    return kExitInternal;
  }
}
