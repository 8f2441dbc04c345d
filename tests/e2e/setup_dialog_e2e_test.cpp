// The settings dialog on the real binary under Xvfb: "/c" opens it, Enter presses OK and the
// values reach the key store file; Escape and the session's SIGTERM store nothing. No preview
// file is left behind either way.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

const char* const kPreviewFiles[] = {"jj11.bmp", "jj12.bmp", "znvfq1.bmp", "znvfq2.bmp"};

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SetupDialogE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24});
    std::filesystem::create_directories(home_.Home() / "midi");
    // Values the dialog shows in its own way: a wait below its range, a music folder with a
    // trailing slash, a short effects mask.
    const std::filesystem::path reg = home_.RegistryFile();
    std::filesystem::create_directories(reg.parent_path());
    std::ofstream(reg) << "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
                          "\"WaitBetweenFrames\"=dword:00000000\n"
                          "\"MusicDir\"=\""
                       << (home_.Home() / "midi").string()
                       << "/\"\n"
                          "\"TransEffects\"=\"101\"\n";
  }

  // Starts "/c" and waits for the dialog; the pointer rests on it so that it has the keyboard.
  void OpenDialog() {
    p_ = Process::Start(QM_QUILLMOOR, {"/c"}, home_.Environment(*x_), home_.Logs());
    dialog_ = WaitForWindow(*x_, AllOf({OfProcess(p_->Pid()), Titled("Quillmoor Setup")}), 30s);
    ASSERT_TRUE(dialog_) << p_->Stderr();
    MouseMove(*x_, dialog_->x + dialog_->width / 2, dialog_->y + 10);
    ASSERT_TRUE(WaitUntil([&] { return PreviewFilesLeft() == 4; }, 10s))
        << "the dialog became active";
    std::this_thread::sleep_for(300ms);  // let the window take the keyboard focus
  }

  int PreviewFilesLeft() const {
    int n = 0;
    for (const char* f : kPreviewFiles)
      n += std::filesystem::exists(home_.RuntimeDir() / "quillmoor" / f);
    return n;
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
  std::unique_ptr<Process> p_;
  std::optional<WindowInfo> dialog_;
};

TEST_F(SetupDialogE2eTest, EnterPressesOkAndTheValuesReachTheKeyStore) {
  OpenDialog();
  EXPECT_EQ(dialog_->width, 438);
  EXPECT_EQ(dialog_->height, 370);
  const QImage shot = Screenshot(*x_, dialog_->id);
  const char* build = std::getenv("QM_BUILD_DIR");
  SavePng(shot, (build != nullptr ? std::filesystem::path(build)
                                  : std::filesystem::temp_directory_path()) /
                    "setup-e2e-dialog.png");
  EXPECT_LT(ShareOfColour(shot, shot.rect(), 0x000000), 0.5) << "the dialog is drawn";

  Key(*x_, "Return");
  ASSERT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
  const std::string reg = ReadText(home_.RegistryFile());
  for (const std::string& line :
       {std::string("\"WaitBetweenFrames\"=dword:00000002"),
        std::string("\"StretchImagesToFit\"=dword:00000001"),
        std::string("\"RandomImagePosition\"=dword:00000000"),
        std::string("\"ShowFlag\"=dword:00000001"), std::string("\"TransEffects\"=\"101\""),
        std::string("\"PlayMusic\"=dword:00000001"),
        "\"MusicDir\"=\"" + (home_.Home() / "midi").string() + "\"",
        std::string("\"ShowPictures\"=\"11111111111111111111\"")})
    EXPECT_NE(reg.find(line), std::string::npos) << line << "\n" << reg;
  EXPECT_EQ(PreviewFilesLeft(), 0);
}

TEST_F(SetupDialogE2eTest, EscapeAndTheSessionsSignalStoreNothing) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "Escape");
    OpenDialog();
    const std::string before = ReadText(home_.RegistryFile());
    if (bySignal)
      p_->Signal(SIGTERM);
    else
      Key(*x_, "Escape");
    ASSERT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
    EXPECT_EQ(ReadText(home_.RegistryFile()), before);
    EXPECT_EQ(PreviewFilesLeft(), 0);
  }
}

}  // namespace
}  // namespace qm::e2e
