// The throwaway home on Windows: the process's TMP and TEMP point into it, so the system's
// GetTempPathA (and with it every temporary file of the program) lands in the test's own folder;
// and HKEY_CURRENT_USER is a key of its own below the real one, so the registry starts empty for
// each home, as the key store of a home on Linux does, and no test program sees another's.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <vector>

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

constexpr const char* kSaverKeys = "Software\\Talvence";
constexpr const char* kHomesKey = "Software\\Quillmoor Test Homes\\";

// The keys that stand for HKEY_CURRENT_USER, the innermost home's last: a home made while another
// lives gets its key inside the other's, and the other's comes back when it ends.
std::vector<HKEY>& HomeKeys() {
  static std::vector<HKEY> keys;
  return keys;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The key `path` and its subkeys (in the registry's order) in the registry-export format.
void Export(HKEY key, const std::string& path, std::string& out) {
  out += "\n[HKEY_CURRENT_USER\\" + path + "]\n";
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD nameLength = sizeof name, type = 0, size = 0;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      break;
    std::vector<BYTE> data(size + 1);
    nameLength = sizeof name;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
      break;
    const std::string valueName(name, nameLength);
    out += valueName.empty() ? "@" : Quoted(valueName);
    out += "=";
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "dword:%08lx",
                    static_cast<unsigned long>(*reinterpret_cast<const DWORD*>(data.data())));
      out += hex;
    } else if (type == REG_SZ) {
      std::string text(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
      const std::size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      out += Quoted(text);
    } else {
      out += "hex:";
      for (DWORD b = 0; b < size; ++b) {
        char byte[4];
        std::snprintf(byte, sizeof byte, b == 0 ? "%02x" : ",%02x", data[b]);
        out += byte;
      }
    }
    out += "\n";
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    Export(sub, path + "\\" + name, out);
    RegCloseKey(sub);
  }
}

}  // namespace

TempHome::TempHome() : root_(MakePrivateFolder("qmtest-")) {
  for (const char* v : kVariables) saved_[v] = Variable(v);
  for (auto sub : {"home", "tmp"}) std::filesystem::create_directories(root_ / sub);
  const std::string tmp = (root_ / "tmp").string();
  for (const char* v : kVariables) SetEnvironmentVariableA(v, tmp.c_str());
  HKEY key = nullptr;
  const std::string name = kHomesKey + root_.filename().string();
  if (RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
    throw std::runtime_error("no registry of the test's own");
  HomeKeys().push_back(key);
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_)
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  RemoveTree(root_);
  if (HomeKeys().empty()) return;
  RegCloseKey(HomeKeys().back());
  HomeKeys().pop_back();
  RegOverridePredefKey(HKEY_CURRENT_USER, HomeKeys().empty() ? nullptr : HomeKeys().back());
  RegDeleteTreeA(HKEY_CURRENT_USER, (kHomesKey + root_.filename().string()).c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, (kHomesKey + root_.filename().string()).c_str());
}

void TempHome::ClearKeyStore() const {
  RegDeleteTreeA(HKEY_CURRENT_USER, kSaverKeys);
}

std::optional<std::string> TempHome::KeyStoreText() const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKeys, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::string text = "Windows Registry Editor Version 5.00\n";
  Export(key, kSaverKeys, text);
  RegCloseKey(key);
  return text;
}

void TempHome::BlockKeyStore() const {
  ClearKeyStore();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSaverKeys, 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
}

void TempHome::BlockTemporaryFiles() const {
  const std::filesystem::path blocker = root_ / "not-a-folder";
  WriteFile(blocker, "");
  for (const char* v : kVariables) SetEnvironmentVariableA(v, blocker.string().c_str());
}

}  // namespace qm::test
