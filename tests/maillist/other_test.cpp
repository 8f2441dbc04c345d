// The pieces of maillist below the form: the web-host setting, the query encoding and the
// artwork's bitmap decoding.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <vector>

#include "maillist/qt/artwork.h"
#include "maillist/subscription.h"
#include "maillist/web_host.h"
#include "platform/registry.h"
#include "tests/support/temp_home.h"

namespace qm::maillist {
namespace {

// Exercises three independent pieces with no window involved. The host cases write WebHost into a
// registry kept under a temporary home and read the resulting host back through ReadWebHost, so
// the home is set up before the key is opened. The bitmap case builds an image in memory, saves it
// with Qt's BMP writer and compares what DecodeBitmapResource makes of those bytes, with and
// without the file header.
constexpr const char* kKey = "\\Software\\Talvence\\Mailing List";

TEST(WebHost, SettingOrTheDefaultAndNeverWritten) {
  qm::test::TempHome home;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadWebHost(), "www.example.com");
  EXPECT_FALSE(std::filesystem::exists(home.RegistryFile()));  // reading made nothing

  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("WebHost", "lists.talvence.example");
  EXPECT_EQ(ReadWebHost(), "lists.talvence.example");
  // Kept to show below that the later writes reached the file, so the dword check does not look at
  // stale text.
  std::string stored = qm::test::ReadFile(home.RegistryFile());

  reg.WriteString("WebHost", "");
  EXPECT_EQ(ReadWebHost(), "www.example.com");
  // A number is not turned into the host "7": a value of the wrong type counts as no setting.
  reg.WriteInteger("WebHost", 7);
  EXPECT_EQ(ReadWebHost(), "www.example.com");
  std::string after = qm::test::ReadFile(home.RegistryFile());
  EXPECT_NE(after.find("\"WebHost\"=dword:00000007"), std::string::npos);  // left as it was
  EXPECT_NE(stored, after);
  testing::internal::GetCapturedStderr();
}

// A host from outside must not reshape the request: anything but a plain host with an optional
// port is replaced by the default, and the program says so.
TEST(WebHost, MalformedHostFallsBackWithAWarning) {
  qm::test::TempHome home;
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  for (const char* bad : {"evil.example/x?y=", "user:pw@evil.example#", "lists.example.org/"}) {
    SCOPED_TRACE(bad);
    reg.WriteString("WebHost", bad);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadWebHost(), "www.example.com");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("maillist: "), std::string::npos) << said;
    EXPECT_NE(said.find(bad), std::string::npos) << said;
  }
  reg.WriteString("WebHost", "lists.example.org:8080");
  EXPECT_EQ(ReadWebHost(), "lists.example.org:8080");
}

TEST(Subscription, UrlKeepsThePathAndQueryOrder) {
  EXPECT_EQ(SubscriptionUrl("h.example", "me@x.org"),
            "http://h.example/cgi-bin/sub.pl?email=me@x.org&list=plover&saver=1");
  // Encoding goes byte by byte, so the two UTF-8 bytes of é become %C3%A9. A space becomes %20 and
  // a plus %2B, which keeps the two apart.
  EXPECT_EQ(EncodeQueryValue("a b+c#d%e=f/g\xC3\xA9~_.-@"), "a%20b%2Bc%23d%25e%3Df%2Fg%C3%A9~_.-@");
}

QByteArray BmpFile(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "BMP"));
  return bytes;
}

// A view into b, which must outlive it; from may not exceed the size, or the unsigned count wraps.
std::span<const std::byte> Span(const QByteArray& b, qsizetype from = 0) {
  return {reinterpret_cast<const std::byte*>(b.constData()) + from,
          static_cast<std::size_t>(b.size() - from)};
}

TEST(Artwork, DecodesFilesAndBareBitmaps) {
  // BMP rows are padded to four bytes, so 161 pixels take 164; a decoder that ignored the padding
  // would skew the picture.
  QImage art(161, 313, QImage::Format_Indexed8);
  QList<QRgb> palette;
  for (int i = 0; i < 256; ++i) palette.append(qRgb(i, 255 - i, (i * 7) % 256));
  art.setColorTable(palette);
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x) art.setPixel(x, y, static_cast<uint>((x + y) % 256));
  QByteArray file = BmpFile(art);
  ASSERT_EQ(file.at(28), 8);  // an 8-bit bitmap with its palette

  QImage fromFile = DecodeBitmapResource(Span(file));
  QImage fromDib = DecodeBitmapResource(Span(file, 14));  // as a resource compiler keeps it
  ASSERT_EQ(fromFile.size(), QSize(161, 313));
  ASSERT_EQ(fromDib.size(), QSize(161, 313));
  // With index (x + y) % 256, the last corner holds 472 % 256 = 216, so flipped or shifted rows
  // show up.
  for (QPoint p : {QPoint(0, 0), QPoint(160, 0), QPoint(77, 200), QPoint(160, 312)}) {
    EXPECT_EQ(fromFile.pixel(p), art.pixel(p));
    EXPECT_EQ(fromDib.pixel(p), art.pixel(p));
  }

  QByteArray junk("not a bitmap at all, not even close");
  EXPECT_TRUE(DecodeBitmapResource(Span(junk)).isNull());
  EXPECT_TRUE(DecodeBitmapResource({}).isNull());
}

}  // namespace
}  // namespace qm::maillist
