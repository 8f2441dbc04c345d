// The start-up sequence in the order the screensaver protocol needs it; see startup_rules.h.
#include "saver/mode/startup_rules.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/instance_lock.h"
#include "platform/password.h"
#include "saver/mode/run_mode.h"

namespace qm::saver {

namespace {

std::string Format(std::string_view pattern, std::string_view value) {
  const auto at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  std::string text(pattern.substr(0, at));
  text += value;
  text += pattern.substr(at + 2);
  return text;
}

// The window handle of /p and /a; reports the error when Param2 is none.
std::optional<std::int32_t> WindowHandleArgument(StartupHost& host) {
  const std::optional<std::int32_t> handle = ParseWindowHandle(Param2);
  if (!handle) host.ReportError(Format("'%s' is not a valid integer value", Param2));
  return handle;
}

// /a: the system's password change dialog, when a provider offers one; no lock, no window. The
// handle is read only once the provider was found.
int ChangePassword(StartupHost& host) {
  const platform::PwdChangePasswordFn change = platform::FindPwdChangePassword();
  if (!change) return kExitOk;
  const std::optional<std::int32_t> handle = WindowHandleArgument(host);
  if (!handle) return kExitError;
  change("SCRSAVE", static_cast<platform::NativeWindow>(static_cast<std::uint32_t>(*handle)), 0, 0);
  return kExitOk;
}

}  // namespace

int RunStartup(int argc, char** argv, StartupHost& host) {
  Param1 = UpperCase(argc > 1 ? argv[1] : "");
  Param2 = UpperCase(argc > 2 ? argv[2] : "");

  const RunModeKind mode = ModeFromArgument(Param1);
  // Preview and Configure are guarded before the lock; the password change never is.
  if ((mode == RunModeKind::Preview || mode == RunModeKind::Configure) &&
      !host.PaletteGuardPasses())
    return kExitError;
  RunMode = mode;

  if (RunMode == RunModeKind::ChangePassword) return ChangePassword(host);

  const bool daemonWindow = RunMode == RunModeKind::Saver && host.SaverInDaemonWindow();

  // Another Preview, Configure or Saver instance is running: end silently.
  std::unique_ptr<platform::InstanceLock> instance;
  if (!daemonWindow) {
    instance = platform::InstanceLock::Acquire(kSemaphoreName);
    if (!instance) return kExitOk;
  }

  if (RunMode == RunModeKind::Preview) {
    const std::optional<std::int32_t> handle = WindowHandleArgument(host);
    if (!handle) return kExitError;
    try {
      return host.RunPreview(static_cast<std::uint32_t>(*handle));
    } catch (const std::exception& e) {
      host.ReportError(e.what());
      return kExitError;
    }
  }

  // Once more, now for Saver as well.
  if (!host.PaletteGuardPasses()) return kExitError;
  if (daemonWindow && !host.PrepareDaemonWindow()) return kExitError;
  return host.RunWindowMode();
}

}  // namespace qm::saver
