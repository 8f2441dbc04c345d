#include "tests/support/temp_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace qm::test {

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                  "TMPDIR"};
}

TempHome::TempHome() : root_(MakePrivateFolder("qmtest-")) {
  for (const char* v : kVariables) {
    const char* old = getenv(v);
    saved_[v] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  for (auto sub : {"config", "cache", "runtime", "home", "tmp"})
    std::filesystem::create_directories(root_ / sub);
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", Home().c_str(), 1);
  setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
  setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  RemoveTree(root_);
}

void TempHome::ClearKeyStore() const {
  std::error_code ec;
  std::filesystem::remove(RegistryFile(), ec);
}

std::optional<std::string> TempHome::KeyStoreText() const {
  if (!std::filesystem::exists(RegistryFile())) return std::nullopt;
  return ReadFile(RegistryFile());
}

void TempHome::BlockKeyStore() const {
  ClearKeyStore();
  std::filesystem::create_directories(RegistryFile() / "blocker");
}

void TempHome::BlockTemporaryFiles() const {
  const std::filesystem::path blocker = root_ / "not-a-folder";
  WriteFile(blocker, "");
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME", "HOME"})
    setenv(var, blocker.c_str(), 1);
}

}  // namespace qm::test
