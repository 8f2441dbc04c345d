// The palette guard's question and the message box on Windows, against the system's own screen
// (the Wine prefix's private X display) and its own MessageBoxA.
#include "platform/display.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qm::platform {
namespace {

int ScreenColours() {
  HDC dc = GetDC(nullptr);
  const int colours = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(nullptr, dc);
  return colours;
}

TEST(WindowsDisplay, ATrueColourScreenPassesThePaletteGuard) {
  // Wine's screens are all true colour; the system says so with -1 for the number of colours.
  ASSERT_EQ(ScreenColours(), -1);
  EXPECT_FALSE(IsPaletteDisplay());
}

// What the user sees of a message box, read while it is up; then OK is pressed.
struct SeenBox {
  bool found = false;
  std::string text;
  std::vector<HICON> icons;
  bool ownedByHiddenToolWindow = false;
};

SeenBox ReadAndCloseBox(const char* caption) {
  SeenBox seen;
  HWND box = nullptr;
  for (int i = 0; i < 1000 && box == nullptr; ++i) {  // ten seconds at most
    box = FindWindowA("#32770", caption);
    if (box != nullptr && !IsWindowVisible(box)) box = nullptr;  // not filled in yet
    if (box == nullptr) Sleep(10);
  }
  if (box == nullptr) return seen;
  seen.found = true;
  char text[512] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static control
  seen.text = text;
  // The icon is a static control of its own that shows an icon.
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (std::string(cls) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      seen.icons.push_back(reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)));
  }
  HWND owner = GetWindow(box, GW_OWNER);
  seen.ownedByHiddenToolWindow = owner != nullptr && !IsWindowVisible(owner) &&
                                 (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return seen;
}

TEST(WindowsDisplay, TheMessageBoxShowsItsTextIconAndButtonWithoutATaskbarEntry) {
  struct Case {
    const char* caption;
    MessageIcon icon;
    LPCSTR systemIcon;
  };
  const Case cases[] = {{"Error", MessageIcon::kError, IDI_ERROR},
                        {"Quillmoor", MessageIcon::kInformation, IDI_INFORMATION}};
  const std::string text =
      "Sorry, but you cannot run this screensaver without changing your color mode.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SeenBox seen;
    std::thread user([&] { seen = ReadAndCloseBox(c.caption); });
    const bool shown = ShowMessageBox(c.caption, text, c.icon);
    user.join();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(seen.found) << "no box with that caption";
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.icons, std::vector<HICON>{LoadIconA(nullptr, c.systemIcon)});
    EXPECT_TRUE(seen.ownedByHiddenToolWindow);
    EXPECT_EQ(FindWindowA("#32770", c.caption), nullptr) << "the box is gone when it returns";
  }
}

}  // namespace
}  // namespace qm::platform
