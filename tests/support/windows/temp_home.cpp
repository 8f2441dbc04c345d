// The throwaway home on Windows: the process's TMP and TEMP point into it, so the system's
// GetTempPathA (and with it every temporary file of the program) lands in the test's own folder.
#include <windows.h>

#include "tests/support/temp_home.h"

namespace qm::test {

namespace {

const char* const kVariables[] = {"TMP", "TEMP"};

std::optional<std::string> Variable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
  value.resize(length);
  return value;
}

}  // namespace

TempHome::TempHome() : root_(MakePrivateFolder("qmtest-")) {
  for (const char* v : kVariables) saved_[v] = Variable(v);
  for (auto sub : {"home", "tmp"}) std::filesystem::create_directories(root_ / sub);
  const std::string tmp = (root_ / "tmp").string();
  for (const char* v : kVariables) SetEnvironmentVariableA(v, tmp.c_str());
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_)
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  RemoveTree(root_);
}

void TempHome::ClearKeyStore() const {
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Talvence");
}

}  // namespace qm::test
