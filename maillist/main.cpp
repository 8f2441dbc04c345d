// maillist: the sign-up form for the maker's announcement list. It ends after a subscription has
// been handed to the browser, after Cancel with Yes, or when its window is closed.
#include <QApplication>

#include "maillist/artwork.h"
#include "maillist/signup_layout.h"
#include "maillist/tfrm.h"
#include "maillist/web_host.h"
#include "platform/resources.h"

namespace {

QImage LoadSignupArt() {
  const qm::platform::Resource* art =
      qm::platform::FindResource(qm::maillist::kArtworkResource, "BMP");
  return art != nullptr ? qm::maillist::DecodeBitmapResource(art->bytes) : QImage();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qm::maillist::Tfrm form(qm::maillist::ReadWebHost(), LoadSignupArt(),
                          qm::maillist::TfrmServices::Desktop());
  form.show();
  return QApplication::exec();
}
