// The start-up's rules, once, free of any window system: the mode from the first argument, which
// modes the palette guard applies to and when, the password change (no lock, no window), the
// single-instance lock and the hand-over to the preview or the window of the mode. Each
// platform's start-up (Qt on X11, Win32) supplies the few things that differ (StartupHost).
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::saver {

// Exit codes of the program.
inline constexpr int kExitOk = 0;     // normal end, a silent second instance, a signal
inline constexpr int kExitError = 1;  // an error was reported, or the palette guard refused

// The name of the single-instance semaphore.
inline constexpr const char* kSemaphoreName = "KQSaverSemaphore";

// The text of the palette guard.
inline constexpr std::string_view kPaletteMessage =
    "Sorry, but you cannot run this screensaver without changing your color mode. See the readme "
    "file in the Quillmoor - KQ program group for details.";

// What a platform's start-up does for the rules below.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  // The palette guard: true when the screen shows more than 256 colours; otherwise tells the user
  // (kPaletteMessage under "Error") and returns false.
  virtual bool PaletteGuardPasses() = 0;
  // Reports an error that ends the start-up.
  virtual void ReportError(std::string_view text) = 0;
  // Saver mode drawn into a window that a screensaver daemon handed over (several such shows run
  // side by side and take no lock). Asked once RunMode is Saver.
  virtual bool SaverInDaemonWindow() { return false; }
  // Readies such a show once the palette guard passed; false ends the start-up with kExitError
  // (the host has said why).
  virtual bool PrepareDaemonWindow() { return true; }
  // /p: the preview animation in the window `window`; returns the exit code.
  virtual int RunPreview(std::uint32_t window) = 0;
  // Configure or Saver (RunMode says which): the window of the mode with the settings loaded,
  // and its event loop; returns the exit code.
  virtual int RunWindowMode() = 0;
};

// Runs the start-up for this command line (argv[0] is the program) and returns the exit code.
// Sets Param1, Param2 and RunMode.
int RunStartup(int argc, char** argv, StartupHost& host);

}  // namespace qm::saver
