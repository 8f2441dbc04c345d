// maillist's own resource table: the artwork alone, and the form showing it.
#include <gtest/gtest.h>

#include <QImage>

#include "maillist/qt/artwork.h"
#include "maillist/qt/tfrm.h"
#include "platform/resources.h"

namespace qm::maillist {
namespace {

TEST(SignUpArt, TheProgramCarriesItAloneAndShowsIt) {
  ASSERT_EQ(platform::ResourceTable().size(), 1u);
  const platform::Resource* r = platform::FindResource("signupart", "bmp");
  ASSERT_NE(r, nullptr);
  QImage art = DecodeBitmapResource(r->bytes);
  ASSERT_EQ(art.size(), QSize(161, 313));
  EXPECT_EQ(art.depth(), 8);  // 256-colour artwork with its palette

  Tfrm form("h", art, TfrmServices{});
  QImage shot = form.grab().toImage();
  int same = 0;
  for (int y = 0; y < 313; y += 8)
    for (int x = 0; x < 160; x += 8) same += shot.pixel(x, y) == art.pixel(x, y) ? 1 : 0;
  EXPECT_EQ(same, 40 * 20);  // the panel shows the artwork where Panel1 does not cover it
}

}  // namespace
}  // namespace qm::maillist
