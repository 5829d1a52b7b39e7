// fringe-runner: loads a module file and drives one complete filter run on a
// document it describes, printing what the host saw; or runs a set of
// synthetic pages and writes or compares their results.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/exit_codes.h"
#include "app/runner/page_set.h"
#include "app/runner/program_folder.h"
#include "app/runner/runner_options.h"
#include "standin/error.h"
#include "standin/fourcc.h"
#include "standin/host.h"

namespace {

using Standin::FourCC;

using enum App::ExitCode;

// Reads the whole file as raw bytes. The size must match expected exactly, and both counts are
// named in the error when it does not.
std::vector<uint8_t> ReadRaw(const std::string& path, size_t expected) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Standin::Error("cannot read raw pixels from '" + path + "'");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  if (bytes.size() != expected) {
    throw Standin::Error("'" + path + "' holds " + std::to_string(bytes.size()) +
                         " bytes; the document needs " + std::to_string(expected));
  }
  return bytes;
}

// Builds the document from the options. Mode 1 has one colour channel and every other mode has
// three; alpha adds a plane. For example, a 100-pixel-wide RGB page with alpha has 4 planes and
// 400 bytes per row, so a raw file for a height of 50 must hold 20000 bytes.
Standin::Document MakeDocument(const Runner::Options& options) {
  int channels = options.imageMode == 1 ? 1 : 3;
  Standin::Document document(options.width, options.height, channels, options.alpha);
  document.imageMode = options.imageMode;
  // Only the document's reported plane count changes; the pixel stride below still uses the planes
  // computed from mode and alpha.
  if (options.planes) document.planes = *options.planes;
  if (options.rect) {
    document.filterRect = *options.rect;
    // A rectangle chooses filter case 5 with alpha and 2 without; an explicit filter case on the
    // next line overrides either.
    document.filterCase = options.alpha ? 5 : 2;
  }
  if (options.filterCase) document.filterCase = *options.filterCase;
  document.maxSpace = options.budget;
  int planes = channels + (options.alpha ? 1 : 0);
  size_t rowBytes = static_cast<size_t>(options.width) * static_cast<size_t>(planes);
  if (!options.rawFile.empty()) {
    document.SetPixels(ReadRaw(options.rawFile, rowBytes * static_cast<size_t>(options.height)),
                       static_cast<std::ptrdiff_t>(rowBytes), planes);
  } else {
    // The generated pixels are given the stride computed from options, so the page recipe must
    // produce that width and plane count.
    Synth::Page page = Synth::GeneratePage(options.page);
    document.SetPixels(std::move(page.pixels), static_cast<std::ptrdiff_t>(rowBytes), planes);
  }
  return document;
}

// A well-formed record is 18 bytes: nine int16 values, eight corner coordinates followed by the
// confidence, copied in host byte order. Records of any other size are only reported with their
// length.
void PrintRecord(const std::vector<std::vector<uint8_t>>& records) {
  std::printf("record      %zu 'fRNG' record(s)\n", records.size());
  for (const auto& bytes : records) {
    if (bytes.size() != 18) {
      std::printf("            %zu bytes (not 18)\n", bytes.size());
      continue;
    }
    int16_t v[9];
    std::memcpy(v, bytes.data(), sizeof v);
    std::printf("            corners (%d, %d) (%d, %d) (%d, %d) (%d, %d), confidence %d\n", v[0],
                v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
  }
}

void PrintDescriptor(const std::optional<Standin::Descriptor>& descriptor) {
  if (!descriptor) {
    std::printf("descriptor  none\n");
    return;
  }
  std::printf("descriptor  %zu keys\n", descriptor->Items().size());
  for (const Standin::DescriptorItem& item : descriptor->Items()) {
    std::string key = Standin::FourCCText(item.key);
    // Doubles are printed with 17 significant digits and their raw bits, so runs can be compared
    // exactly. Every other item is read as int32_t, and std::get throws if it holds something
    // else.
    if (const double* value = std::get_if<double>(&item.value)) {
      uint64_t bits;
      std::memcpy(&bits, value, sizeof bits);
      std::printf("            %s  %.17g  (0x%016" PRIx64 ")\n", key.c_str(), *value, bits);
    } else {
      std::printf("            %s  %d\n", key.c_str(), std::get<int32_t>(item.value));
    }
  }
}

int RunSingle(const Runner::Options& options, Standin::Module& module) {
  Standin::Host host(module, MakeDocument(options));
  host.inputLayout.rowPadding = options.rowPadding;
  host.inputLayout.bottomUp = options.bottomUp;
  if (options.cancelAt > 0) host.CancelAt(options.cancelAt);
  Standin::RunReport report = host.Run({.continues = options.continues});

  const Standin::Document& doc = host.Doc();
  std::printf("module      %s\n", module.Path().c_str());
  std::printf("document    %d x %d, mode %d, %d planes, filter case %d, rect (%d, %d, %d, %d)\n",
              doc.width, doc.height, doc.imageMode, doc.planes, doc.filterCase, doc.filterRect[0],
              doc.filterRect[1], doc.filterRect[2], doc.filterRect[3]);
  // Index 0 ("about") is never printed, because the loop runs over selectors 1 to 5.
  const char* names[] = {"about", "parameters", "prepare", "start", "continue", "finish"};
  for (int selector = 1; selector <= 5; ++selector) {
    auto index = static_cast<size_t>(selector);
    if (!report.called[index]) {
      std::printf("%-11s not sent\n", names[index]);
    } else {
      std::printf("%-11s %d\n", names[index], report.results[index]);
    }
    // Selector 2 is "prepare", the only step after which the memory figures are shown.
    if (selector == 2 && report.called[index]) {
      std::printf("            budget announced %d; after prepare: largest %d, buffer space %d\n",
                  doc.maxSpace, report.maxSpaceAfterPrepare, report.bufferSpaceAfterPrepare);
    }
  }
  const auto& progress = host.ProgressCalls();
  if (progress.empty()) {
    std::printf("progress    no calls\n");
  } else {
    std::printf("progress    %zu calls, last %d of %d\n", progress.size(), progress.back().first,
                progress.back().second);
  }
  std::printf("abort test  %d calls\n", host.AbortCalls());
  PrintRecord(host.Records(FourCC("fRNG")));
  PrintDescriptor(host.LastDescriptor());
  Standin::SuiteUse buffers = host.Suites().Use(Standin::kBufferSuiteName, 1);
  std::printf("suites      buffer suite acquired %d, blocks %d made, %d disposed\n",
              buffers.acquired, host.SuiteBuffers().made, host.SuiteBuffers().disposed);
  if (host.Problems().Empty()) {
    std::printf("host saw    no problems\n");
  } else {
    std::printf("host saw    %s", host.Problems().Text().c_str());
  }
  bool failed = !host.Problems().Empty();
  // The run fails if the host recorded any problem or any entry in report.results is nonzero.
  for (int16_t result : report.results) failed = failed || result != 0;
  return failed ? kExitRunFailed : kExitOk;
}

// Each generated page is passed to Detect while it is still alive within the same iteration. Rows
// are width × channels bytes, and the colour count is 3 or 1 from the recipe, with alpha passed
// separately.
std::vector<Runner::PageResult> RunPages(Standin::Module& module,
                                         const std::vector<Synth::PageRecipe>& recipes) {
  std::vector<Runner::PageResult> results;
  for (const Synth::PageRecipe& recipe : recipes) {
    Synth::Page page = Synth::GeneratePage(recipe);
    Standin::PageView view{
        page.width,   page.height,        recipe.color ? 3 : 1,
        recipe.alpha, page.pixels.data(), static_cast<std::ptrdiff_t>(page.width) * page.channels};
    results.push_back(Runner::ResultOf(page, Standin::Detect(module, view)));
  }
  return results;
}

// Turns a results header back into its pages: "golden", or "sweep N SEED" with N > 0. For example,
// "sweep 50 7" gives SweepPages(50, 7); any other header throws.
std::vector<Synth::PageRecipe> PagesOf(const std::string& header) {
  if (header == "golden") return Runner::GoldenPages();
  int count = 0;
  unsigned long long seed = 0;
  if (std::sscanf(header.c_str(), "sweep %d %llu", &count, &seed) == 2 && count > 0) {
    return Runner::SweepPages(count, seed);
  }
  throw Standin::Error("results file of an unknown page set '" + header + "'");
}

int RunSet(const Runner::Options& options, Standin::Module& module) {
  // The header is rebuilt from the options and sent through PagesOf, so the header written to the
  // file is exactly the one Compare reads to regenerate the same pages.
  std::string header =
      options.mode == Runner::Mode::kGolden
          ? "golden"
          : "sweep " + std::to_string(options.sweepCount) + " " + std::to_string(options.sweepSeed);
  std::vector<Runner::PageResult> results = RunPages(module, PagesOf(header));
  std::ofstream out(options.resultsFile, std::ios::binary);
  Runner::WriteResults(out, header, results);
  // Checked after writing, so a failure to open or to write the file both end here.
  if (!out) throw Standin::Error("cannot write '" + options.resultsFile + "'");
  int failed = 0;
  for (const auto& result : results) failed += result.failed ? 1 : 0;
  std::printf("%zu pages run, %d with an error; results in %s\n", results.size(), failed,
              options.resultsFile.c_str());
  return failed == 0 ? kExitOk : kExitRunFailed;
}

// Regenerates the pages named by the file's header, runs the module on them and compares the
// results with the file's results by index. Pages whose pageHash differs are counted apart, as
// those differ in the generated pixels rather than only in the module's answer.
int Compare(const Runner::Options& options, Standin::Module& module) {
  std::ifstream in(options.resultsFile, std::ios::binary);
  if (!in) throw Standin::Error("cannot read '" + options.resultsFile + "'");
  std::string header;
  std::vector<Runner::PageResult> theirs = Runner::ReadResults(in, &header);
  std::vector<Synth::PageRecipe> recipes = PagesOf(header);
  if (theirs.size() != recipes.size()) {
    throw Standin::Error("'" + options.resultsFile + "' holds " + std::to_string(theirs.size()) +
                         " results for " + std::to_string(recipes.size()) + " pages");
  }
  std::vector<Runner::PageResult> ours = RunPages(module, recipes);
  int differing = 0, generatorDiffers = 0, failed = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    // A page counts as failed if either side recorded an error.
    failed += ours[i].failed || theirs[i].failed ? 1 : 0;
    std::vector<std::string> differences = Runner::Differences(ours[i], theirs[i]);
    if (differences.empty()) continue;
    ++differing;
    if (ours[i].pageHash != theirs[i].pageHash) ++generatorDiffers;
    std::string list;
    for (const std::string& d : differences) list += (list.empty() ? "" : ", ") + d;
    std::printf("page %zu differs in %s\n  here:  %s\n  there: %s\n", i, list.c_str(),
                Runner::Describe(ours[i]).c_str(), Runner::Describe(theirs[i]).c_str());
  }
  std::printf("%s: %zu pages, %d differ (%d of them in the generated pixels), %d with an error\n",
              header.c_str(), ours.size(), differing, generatorDiffers, failed);
  // Succeeds only when no page differs and neither side had an error.
  return differing == 0 && failed == 0 ? kExitOk : kExitRunFailed;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Runner::Options> parsed =
      Runner::ParseCommandLine(argc, argv, std::cout, std::cerr, exitCode);
  if (!parsed) return exitCode;
  const Runner::Options& options = *parsed;
  try {
    // Without --module, it looks for Fringe.9zf in the program's own folder.
    std::string path =
        options.module.empty()
            ? (std::filesystem::path(Runner::ProgramFolder(argv[0])) / "Fringe.9zf").string()
            : options.module;
    auto module = Standin::Module::Load(path, options.privateCopy);
    switch (options.mode) {
      case Runner::Mode::kGolden:
      case Runner::Mode::kSweep:
        return RunSet(options, *module);
      case Runner::Mode::kCompare:
        return Compare(options, *module);
      // Every mode other than the set and compare modes runs a single document.
      default:
        return RunSingle(options, *module);
    }
  } catch (const std::exception& error) {
    // Any error derived from std::exception that is raised while loading or running ends the
    // program here with kExitInternal.
    std::fprintf(stderr, "fringe-runner: %s\n", error.what());
    return kExitInternal;
  }
}
