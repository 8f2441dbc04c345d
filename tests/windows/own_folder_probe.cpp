// A show with a temporary folder of its own, for the media test: it writes the media there,
// deletes them (the folder goes too), writes them again (the folder comes back) and ends with
// them still out, so the program's end has to remove them. Exit code 0, or the step that failed:
// 2 the folder, 3 the first media, 4 the folder after the delete, 5 the second media.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/temp_dir.h"
#include "saver/settings/paths.h"
#include "saver/slideshow/media.h"

int main() {
  using namespace qm;
  char system[MAX_PATH + 1] = {};
  const std::string base(system, GetTempPathA(sizeof system, system));
  const std::string own = platform::UseProcessTempSubfolder();
  const std::string prefix = base + "show-" + std::to_string(GetCurrentProcessId()) + "-";
  if (own.size() <= prefix.size() + 1 || own.rfind(prefix, 0) != 0 || own.back() != '\\' ||
      own.find('\\', prefix.size()) != own.size() - 1 || saver::GetTempDirectory() != own)
    return 2;
  const auto mediaOut = [&] { return std::filesystem::exists(own + saver::PictureFileName(1)); };
  if (!saver::ExtractMedia() || !mediaOut()) return 3;
  saver::DeleteMedia();
  if (std::filesystem::exists(own)) return 4;
  if (!saver::ExtractMedia() || !mediaOut()) return 5;
  std::exit(0);
}
