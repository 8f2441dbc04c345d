// A throwaway home for one test: HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and
// TMPDIR point into a fresh private folder for the test's lifetime, and everything is removed
// afterwards. The previous values come back on destruction.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/files.h"

namespace qm::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ConfigHome() const { return root_ / "config"; }
  std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
  std::filesystem::path Home() const { return root_ / "home"; }
  // The registry file of this home.
  std::filesystem::path RegistryFile() const { return ConfigHome() / "quillmoor" / "user.reg"; }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace qm::test
