// makedefault PATH: makes PATH the system's screensaver and switches the screensaver on. No
// window, no output; the exit code is always 0. --help and --version, as the first argument,
// print the usage or the version instead and change nothing.
#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_info/program_info.h"
#include "makedefault/make_default.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: %s SCREENSAVER-FILE\n"
    "Makes SCREENSAVER-FILE the default screensaver and switches the screensaver on: writes it\n"
    "as SCRNSAVE.EXE into section [boot] of SYSTEM.INI (in ~/.config/quillmoor), makes a zero\n"
    "timeout 5 seconds and sets the active flag; where ~/.xscreensaver exists, or XScreenSaver\n"
    "is installed, it also makes the file the daemon's selected hack. Shows nothing, always\n"
    "ends with 0.\n"
    "\n"
    "  --help     print this text and end\n"
    "  --version  print the version and end\n"
    "\n"
    "See quillmoor-makedefault(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (const qm::common::InfoOption info = qm::common::InfoOptionOf(argc, argv);
      info != qm::common::InfoOption::kNone) {
    const std::string name = qm::common::ProgramName(argc, argv, "makedefault");
    std::string usage(kUsage);
    usage.replace(usage.find("%s"), 2, name);
    return qm::common::AnswerInfoOption(info, name, usage, stdout);
  }
  qm::makedefault::MakeDefault(argc > 1 ? argv[1] : "");
  return 0;
}
