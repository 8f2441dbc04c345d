// A throwaway home for one test: a fresh private folder for the test's lifetime, removed
// afterwards, that the program's folders point into. On Linux HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point there, so the key store is fresh too; on
// Windows TMP and TEMP do (the system's temporary folder), and HKEY_CURRENT_USER is a fresh,
// empty key of the home's own for the whole process (RegOverridePredefKey). The previous values
// come back on destruction.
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
  // Windows HKEY_CURRENT_USER\Software\Talvence.
  void ClearKeyStore() const;

  // That part of the key store as text in the registry-export format, for comparing it before and
  // after, or reading what a key holds; nullopt when there is none at all. On Linux the registry
  // file itself, byte for byte; on Windows HKEY_CURRENT_USER\Software\Talvence and its subkeys
  // written out as the file would hold them (DWORD and string values; others as hex:), values in
  // the order the registry enumerates them.
  std::optional<std::string> KeyStoreText() const;

  // Empties that part of the key store and makes every later write of the saver's keys fail: on
  // Linux a folder stands where the registry file goes; on Windows Software\Talvence is made
  // anew as a volatile key, below which no key that lasts can be created.
  void BlockKeyStore() const;

  // Points the temporary folder at a file (made here), so that no temporary file can be made.
  void BlockTemporaryFiles() const;

  // Whether KeyStoreText gives a key's values in the order they were written (the Linux file
  // does; the Windows registry enumerates them in its own order).
#ifndef _WIN32
  static constexpr bool kKeepsWriteOrder = true;
#else
  static constexpr bool kKeepsWriteOrder = false;
#endif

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
