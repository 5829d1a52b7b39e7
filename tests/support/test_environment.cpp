// Environment and temporary files for the module's tests.
#include "tests/support/test_environment.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

namespace FringeTest {

// Any value already set is overwritten; on Windows _putenv_s takes the place of setenv.
void SetEnvironment(const std::string& name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

// On Windows, giving _putenv_s an empty value removes the variable.
void ClearEnvironment(const std::string& name) {
#if defined(_WIN32)
  _putenv_s(name.c_str(), "");
#else
  unsetenv(name.c_str());
#endif
}

ScratchFolder::ScratchFolder() {
  // The counter is shared by every instance in the process, so two folders that draw the same
  // random_device value still get different names. The random part keeps separate test processes
  // apart.
  static std::atomic<unsigned> serial{0};
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() /
          ("fringe-test-" + std::to_string(seed()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // Every filesystem call here takes ec, so the destructor does not throw. A folder that is gone
  // or cannot be walked just ends the loop, and remove_all is still tried.
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Only real folders get owner_all added; symlinks are skipped so that nothing outside the
    // scratch folder has its permissions changed.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

// folder_ is declared before log_, so the folder exists when log_ is built from its path.
AlertCapture::AlertCapture() : log_(folder_.Path() / "alerts.log") {
  SetEnvironment("FRINGE_ALERT_LOG", log_.string());
}

AlertCapture::~AlertCapture() {
  ClearEnvironment("FRINGE_ALERT_LOG");
}

// Reads the file afresh on each call; if nothing has been logged yet, the open fails and the list
// is empty.
std::vector<std::string> AlertCapture::Lines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace FringeTest
