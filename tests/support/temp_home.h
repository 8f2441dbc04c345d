// A throwaway home for one test: a fresh private folder for the test's lifetime, removed
// afterwards, that the program's folders point into. On Linux HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point there, so the key store is fresh too; on
// Windows TMP and TEMP do (the system's temporary folder), and the registry is the Wine prefix's.
// The previous values come back on destruction.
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
  std::filesystem::path Home() const { return root_ / "home"; }

  // Empties the saver's part of the key store: on Linux the registry file of this home goes, on
  // Windows HKEY_CURRENT_USER\Software\Talvence (tests that use it take the registry's lock).
  void ClearKeyStore() const;

#ifndef _WIN32
  std::filesystem::path ConfigHome() const {
    return root_ / "config";
  }
  std::filesystem::path RuntimeDir() const {
    return root_ / "runtime";
  }
  // The registry file of this home.
  std::filesystem::path RegistryFile() const {
    return ConfigHome() / "quillmoor" / "user.reg";
  }
#endif

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace qm::test
