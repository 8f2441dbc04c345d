// Child processes for the Windows tests: another program of the build, started with arguments and
// waited for within a bound; one still running at the deadline (or at the end of the scope) is
// killed.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qm::test {

// The folder of the running test program, with a trailing backslash: the build puts its helper
// programs beside it.
inline std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// One argument quoted for the command line, as the runtime's parser takes it apart again.
inline std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

class ChildProcess {
 public:
  // Starts `program` with `args`; Started() tells whether it runs.
  ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::string command = QuoteArgument(program);
    for (const std::string& a : args) command += " " + QuoteArgument(a);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
    }
  }
  ~ChildProcess() {
    if (process_ == nullptr) return;
    Kill();
    CloseHandle(process_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process_ != nullptr; }

  // The exit code, or nullopt (the child killed) when it did not end in time.
  std::optional<DWORD> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    if (process_ == nullptr) return std::nullopt;
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
      Kill();
      return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
    return code;
  }

  // Ends the child at once, as a crash would, and waits (bounded) until it is gone.
  void Kill() {
    if (process_ == nullptr) return;
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 30000);
  }

 private:
  HANDLE process_ = nullptr;
};

// Runs a program of the build to its end and gives its exit code (nullopt: it did not start or
// end in time).
inline std::optional<DWORD> RunProgram(
    const std::string& program, const std::vector<std::string>& args,
    std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  ChildProcess child(program, args);
  return child.Wait(timeout);
}

}  // namespace qm::test
