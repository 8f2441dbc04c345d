// maillist: the sign-up form for the maker's announcement list. It ends after a subscription has
// been handed to the browser, after Cancel with Yes, or when its window is closed.
#include <QApplication>

#include "maillist/artwork.h"
#include "maillist/tfrm.h"
#include "maillist/web_host.h"
#include "platform/resources.h"

namespace {

QImage LoadSignupArt() {
  for (const qm::platform::Resource& r : qm::platform::ResourceTable()) {
    if (QString::fromUtf8(r.name.data(), static_cast<qsizetype>(r.name.size()))
                .compare(QLatin1String("SIGNUPART"), Qt::CaseInsensitive) == 0 &&
        QString::fromUtf8(r.type.data(), static_cast<qsizetype>(r.type.size()))
                .compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0)
      return qm::maillist::DecodeBitmapResource(r.bytes);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qm::maillist::Tfrm form(qm::maillist::ReadWebHost(), LoadSignupArt(),
                          qm::maillist::TfrmServices::Desktop());
  form.show();
  return QApplication::exec();
}
