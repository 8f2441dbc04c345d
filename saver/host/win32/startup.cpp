// The saver's entry on Windows: the start-up rules (startup_rules.h) on the system's message box,
// the preview in the given window, the settings mode and the show's Win32 window.
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "saver/host/win32/setup_mode.h"
#include "saver/mode/run_mode.h"
#include "saver/mode/startup_rules.h"
#include "saver/preview/preview.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/win32/show_window.h"

namespace qm::saver {

namespace {

constexpr const char* kProgramName = "Quillmoor";

class WindowsStartup final : public StartupHost {
 public:
  bool PaletteGuardPasses() override {
    if (!platform::IsPaletteDisplay()) return true;
    platform::ShowMessageBox("Error", kPaletteMessage, platform::MessageIcon::kError);
    return false;
  }
  void ReportError(std::string_view text) override {
    platform::ShowMessageBox(kProgramName, text, platform::MessageIcon::kError);
  }
  int RunPreview(std::uint32_t window) override { return saver::RunPreview(window); }
  int RunWindowMode() override {
    if (RunMode == RunModeKind::Configure) {
      if (!Load()) return kExitError;
      return RunSetupMode(ConfigureOwner(Param1, Param2));
    }
    // The show's window is made before the settings are read: its creation sees their initial
    // values, its first activation the loaded ones.
    MonitorShows show;
    if (!Load()) return kExitError;
    show.Show();
    return show.RunMessageLoop();
  }

 private:
  bool Load() {
    try {
      LoadSettings();
      return true;
    } catch (const std::exception& e) {
      ReportError(e.what());
      return false;
    }
  }
};

}  // namespace

}  // namespace qm::saver

int main(int argc, char** argv) {
  qm::saver::WindowsStartup host;
  return qm::saver::RunStartup(argc, argv, host);
}
