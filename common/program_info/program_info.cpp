// --help and --version; see program_info.h.
#include "common/program_info/program_info.h"

#include <cerrno>
#include <cstring>

namespace qm::common {

std::string_view Version() {
  return QM_VERSION;  // the project's version, given by the build
}

InfoOption InfoOptionOf(int argc, const char* const* argv) {
  // argc is tested before argv[1] is read; a bare call and a null argument both count as no
  // option.
  if (argc < 2 || argv[1] == nullptr) return InfoOption::kNone;
  const std::string_view first = argv[1];
  if (first == "--help") return InfoOption::kHelp;
  if (first == "--version") return InfoOption::kVersion;
  return InfoOption::kNone;
}

std::string ProgramName(int argc, const char* const* argv, std::string_view fallback) {
  if (argc < 1 || argv[0] == nullptr) return std::string(fallback);
  std::string_view path = argv[0];
  // "/usr/bin/tool" becomes "tool", and a name without a slash stays whole. "bin/" leaves nothing,
  // so the fallback steps in below.
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  return std::string(path.empty() ? fallback : path);
}

int AnswerInfoOption(InfoOption option, std::string_view program, std::string_view usage,
                     std::FILE* out) {
  std::string text;
  if (option == InfoOption::kHelp) {
    text = usage;
  } else {
    text = std::string(program) + " " + std::string(Version());
  }
  // An empty usage still gives one line break; testing empty() first keeps back() off an empty
  // string.
  if (text.empty() || text.back() != '\n') text += '\n';
  // Cleared so that an older failure is not reported as the cause of this one.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered text may fail only when flushed, so a full fwrite alone proves nothing. errno is
  // copied next, before fprintf can change it.
  if (std::fflush(out) == 0 && written && std::ferror(out) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write the %s: %s\n", static_cast<int>(program.size()),
               program.data(), option == InfoOption::kHelp ? "usage" : "version",
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

}  // namespace qm::common
