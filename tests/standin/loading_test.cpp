// Loading module files: clear errors naming the file, and private copies that
// share no module-wide state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "standin/error.h"
#include "standin/module.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Standin::Module;

// Returns the message of the Standin::Error that Load throws, or "(loaded)" when Load succeeds;
// the result of a successful load is discarded.
std::string LoadError(const std::string& path, bool privateCopy = false) {
  try {
    Module::Load(path, privateCopy);
  } catch (const Standin::Error& error) {
    return error.what();
  }
  return "(loaded)";
}

// Calls selector 2 with a null record and zeroed data, and returns the result word. The counter
// module's tests read that word as a running count.
int16_t CallOnce(const Module& module) {
  int16_t result = 0;
  intptr_t data = 0;
  module.Call(2, nullptr, &data, &result);
  return result;
}

TEST(Loading, WhatCannotBeLoadedIsRefusedUnderItsOwnNameWithTheReason) {
  // A plain text file under a module's file name, so loading fails at the library loader rather
  // than at file lookup.
  const fs::path notLibrary = fs::temp_directory_path() / "fringe-standin-not-a-library.9zf";
  std::ofstream(notLibrary) << "not a library\n";
  const struct {
    std::string path;
    bool privateCopy;
    std::string reason;
  } rows[] = {
      {TestPath("/nonexistent-folder/Fringe.9zf"), false, "no such file"},
      {notLibrary.string(), false, "cannot load module"},
      {notLibrary.string(), true, "cannot load module"},
      {TestPath(FRINGE_NO_ENTRY_MODULE), false, "exports no ENTRYPOINT1"},
  };
  for (const auto& row : rows) {
    const std::string message = LoadError(row.path, row.privateCopy);
    // Each message must quote the path in single quotes and carry the row's reason.
    EXPECT_NE(message.find("'" + row.path + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
  }
  fs::remove(notLibrary);
}

// Two loads of one file: private copies count apart, plain loads share one count.
TEST(Loading, PrivateCopiesKeepTheirOwnStateAndPlainLoadsShareIt) {
  const std::string path = TestPath(FRINGE_COUNTER_MODULE);
  // A private copy gets its own path and counter, so the second module's first call answers 1.
  // Plain loads share one counter, so the second module sees before + 2.
  for (const bool privateCopy : {true, false}) {
    auto first = Module::Load(path, privateCopy);
    auto second = Module::Load(path, privateCopy);
    EXPECT_EQ(first->LoadedPath() != second->LoadedPath(), privateCopy);
    const int16_t before = CallOnce(*first);
    EXPECT_EQ(CallOnce(*first), before + 1);
    EXPECT_EQ(CallOnce(*second), privateCopy ? 1 : before + 2);
  }
}

// Destroying the module removes both its private copy and the folder that held it.
TEST(Loading, PrivateCopyGoesAwayWithTheModule) {
  auto module = Module::Load(TestPath(FRINGE_COUNTER_MODULE), true);
  fs::path copy = module->LoadedPath();
  ASSERT_TRUE(fs::exists(copy));
  module.reset();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(copy.parent_path()));
}

}  // namespace
