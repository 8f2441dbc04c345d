// The screen-saver password services on Windows: the system's providers, loaded from the system
// folder when they are looked up. Each function handed out keeps its library loaded; the last
// copy to go frees it.
#include "platform/password_detail.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

namespace qm::platform {

namespace {

// The system folder with a trailing backslash; "" when the system gives none, or one that does
// not fit the 260-character buffer (which is then left unwritten).
std::string SystemFolder() {
  char buffer[260] = {};
  const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  std::string dir(buffer, length);
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

struct Library {
  HMODULE module;
  explicit Library(HMODULE m) : module(m) {}
  ~Library() { FreeLibrary(module); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// The entry point `entry` of `file` in the system folder with the library that holds it, or
// nothing when either is missing.
template <typename Fn>
std::pair<std::shared_ptr<Library>, Fn> LoadEntry(const char* file, const char* entry) {
  const std::string folder = SystemFolder();
  if (folder.empty()) return {};
  HMODULE module = LoadLibraryA((folder + file).c_str());
  if (module == nullptr) return {};
  auto library = std::make_shared<Library>(module);
  FARPROC proc = GetProcAddress(module, entry);
  if (proc == nullptr) return {};  // the library goes again with `library`
  return {std::move(library), reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc))};
}

using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

}  // namespace

namespace password_detail {

VerifyScreenSavePwdFn SystemVerifyScreenSavePwd() {
  auto [library, verify] =
      LoadEntry<VerifyScreenSavePwdProc>("PASSWORD.CPL", "VerifyScreenSavePwd");
  if (verify == nullptr) return {};
  return [library = std::move(library), verify = verify](NativeWindow window) {
    return verify(reinterpret_cast<HWND>(window)) != FALSE;
  };
}

PwdChangePasswordFn SystemPwdChangePassword() {
  auto [library, change] = LoadEntry<PwdChangePasswordProc>("MPR.DLL", "PwdChangePasswordA");
  if (change == nullptr) return {};
  return [library = std::move(library), change = change](
             std::string_view regKeyName, NativeWindow window, std::uint32_t reserved1,
             std::uint32_t reserved2) {
    const std::string name(regKeyName);
    return static_cast<std::uint32_t>(
        change(name.c_str(), reinterpret_cast<HWND>(window), reserved1, reserved2));
  };
}

}  // namespace password_detail

}  // namespace qm::platform
