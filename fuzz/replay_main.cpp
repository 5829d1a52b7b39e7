// Runs a fuzz target without libFuzzer, in one of two ways:
//   PROGRAM FILE|FOLDER ...   replays saved inputs: every file under the folders
//                             goes through the target once, in name order, so
//                             that the seeds and every input that once broke
//                             something run in the usual test presets too.
//   PROGRAM --runs N [--seed S] [--rss-bound-mib M]
//                             the soak: N inputs drawn from seeds, one after
//                             another in one process, and resident memory must
//                             stay flat after a warm-up. FRINGE_SOAK_RUNS
//                             overrides N. A failing input is written to
//                             soak-failure.bin, which the first form replays.
// A broken invariant or a sanitizer report ends the program.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <unistd.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int Replay(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(argv[i], ec)) {
      files.emplace_back(argv[i]);
      continue;
    }
    if (!std::filesystem::is_directory(argv[i], ec)) {
      std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argv[i]);
      return 2;
    }
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::fprintf(stderr, "replay: %s\n", file.string().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}

// Resident bytes of this process (the working set on Windows); 0 when the
// system does not say.
uint64_t ResidentBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
#else
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
#endif
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// The input running now, written out if it aborts the program. Each module
// input ends with a lone finish, so it replays alone exactly as it ran.
std::vector<uint8_t> g_input;

extern "C" void WriteFailingInput(int) {
  if (FILE* out = std::fopen("soak-failure.bin", "wb")) {
    std::fwrite(g_input.data(), 1, g_input.size(), out);
    std::fclose(out);
  }
  std::fputs("the failing input is in soak-failure.bin; the program replays it\n", stderr);
}

int Soak(int argc, char** argv) {
  uint64_t runs = 1000, seed = 20261206, rssBoundMiB = 8;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    char* end = nullptr;
    const uint64_t value = i + 1 < argc ? std::strtoull(argv[i + 1], &end, 0) : 0;
    uint64_t* target = option == "--runs"            ? &runs
                       : option == "--seed"          ? &seed
                       : option == "--rss-bound-mib" ? &rssBoundMiB
                                                     : nullptr;
    if (target == nullptr || end == nullptr || *end != '\0') {
      std::fprintf(stderr, "usage: %s --runs N [--seed S] [--rss-bound-mib M]\n", argv[0]);
      return 64;
    }
    *target = value;
  }
  if (const char* text = std::getenv("FRINGE_SOAK_RUNS"); text != nullptr && *text != '\0') {
    runs = std::strtoull(text, nullptr, 10);
  }
  std::signal(SIGABRT, WriteFailingInput);
  // Resident memory after a warm-up (allocator pools, the module's first-use
  // state) and at the end: only growth after the warm-up counts.
  const uint64_t warmUp = std::max<uint64_t>(50, runs / 10);
  uint64_t rssWarm = ResidentBytes();
  std::mt19937_64 random(seed);
  for (uint64_t i = 0; i < runs; ++i) {
    // 16 to 400 bytes: enough for every decision the target reads.
    g_input.resize(16 + random() % 385);
    for (uint8_t& b : g_input) b = static_cast<uint8_t>(random());
    LLVMFuzzerTestOneInput(g_input.data(), g_input.size());
    if (i + 1 == warmUp) rssWarm = ResidentBytes();
  }
  const uint64_t rssEnd = ResidentBytes();
  const double mib = 1024.0 * 1024.0;
  std::printf(
      "runs %llu (seed %llu); resident memory after the warm-up %.1f MiB, at the end %.1f MiB\n",
      static_cast<unsigned long long>(runs), static_cast<unsigned long long>(seed),
      static_cast<double>(rssWarm) / mib, static_cast<double>(rssEnd) / mib);
  if (Sanitized()) {
    std::printf("resident memory not judged: the address sanitizer keeps freed memory\n");
    return 0;
  }
  if (rssWarm == 0 || rssEnd == 0 || rssEnd > rssWarm + rssBoundMiB * 1024 * 1024) {
    std::fprintf(stderr, "resident memory unreadable or grown beyond %llu MiB\n",
                 static_cast<unsigned long long>(rssBoundMiB));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  return argc > 1 && std::string(argv[1]).rfind("--", 0) == 0 ? Soak(argc, argv)
                                                              : Replay(argc, argv);
}
