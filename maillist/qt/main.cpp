// maillist: the sign-up form for the maker's announcement list. It ends after a subscription has
// been handed to the browser, after Cancel with Yes, or when its window is closed. --help and
// --version, as the first argument, print the usage or the version instead; without a display
// it says so in one line and ends with 1.
#include <QApplication>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_info/program_info.h"
#include "maillist/qt/artwork.h"
#include "maillist/qt/tfrm.h"
#include "maillist/signup_layout.h"
#include "maillist/web_host.h"
#include "platform/linux/x11/x11_display.h"
#include "platform/resources.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: %s\n"
    "Opens the sign-up form of the maker's announcement list for new screensavers; Subscribe\n"
    "checks the e-mail address and opens the subscription page in the web browser. The web\n"
    "host is WebHost under HKEY_CURRENT_USER\\Software\\Talvence\\Mailing List in the key store\n"
    "(~/.config/quillmoor/user.reg).\n"
    "\n"
    "  --help     print this text and end\n"
    "  --version  print the version and end\n"
    "\n"
    "See quillmoor-maillist(1).\n";

QImage LoadSignupArt() {
  const qm::platform::Resource* art =
      qm::platform::FindResource(qm::maillist::kArtworkResource, "BMP");
  return art != nullptr ? qm::maillist::DecodeBitmapResource(art->bytes) : QImage();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = qm::common::ProgramName(argc, argv, "maillist");
  if (const qm::common::InfoOption info = qm::common::InfoOptionOf(argc, argv);
      info != qm::common::InfoOption::kNone) {
    std::string usage(kUsage);
    usage.replace(usage.find("%s"), 2, name);
    return qm::common::AnswerInfoOption(info, name, usage, stdout);
  }
  if (const std::string problem = qm::platform::X11DisplayProblem(); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  qm::maillist::Tfrm form(qm::maillist::ReadWebHost(), LoadSignupArt(),
                          qm::maillist::TfrmServices::Desktop());
  form.show();
  return QApplication::exec();
}
