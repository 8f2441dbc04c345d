// The show's Win32 window: a borderless, black, topmost popup that carries out what the show
// (ShowController) asks of a window on GDI, and forwards the window's messages to it; the
// behaviour lives there. It repaints only the rectangles the show changed, and the exposed ones
// from the same picture. The picture lives in the window's DIB section (the window is its
// PixelMemory), so a repaint is one BitBlt cut to the rectangles, with no copy of the pixels.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/media_player.h"
#include "platform/surface.h"
#include "saver/slideshow/show_controller.h"

namespace qm::saver {

class ShowWindow final : private ShowFrontend, private platform::PixelMemory {
 public:
  // The private message of a close request ($0402).
  static constexpr UINT kCloseRequest = WM_USER + 2;

  // Creates the window, hidden, and the show in it (FormCreate); the music goes through
  // `musicPlayer` (null: the system's MCI). `owner` is the settings dialog of a test run (the
  // window then starts at (-1000, -1000), 0 x 0), or null for the show of Saver mode, which
  // starts covering the primary screen.
  explicit ShowWindow(HWND owner = nullptr,
                      std::unique_ptr<platform::MediaPlayer> musicPlayer = nullptr);
  // A companion of `lead` for another monitor, whose rectangle (device pixels of the virtual
  // screen) is `monitor`: made hidden, it covers that monitor when the lead's first activation
  // sets it up, and never takes the activation from the lead.
  ShowWindow(ShowWindow& lead, const RECT& monitor);
  // A window destroyed before it closed still cleans up as a closed one.
  ~ShowWindow() override;
  ShowWindow(const ShowWindow&) = delete;
  ShowWindow& operator=(const ShowWindow&) = delete;

  // Shows the window; its first activation, from the message loop, sets the show up (a
  // companion's too).
  void Show();
  // Runs the thread's message loop until the window has closed or the program was asked to end;
  // returns the exit code (0 after a plain close). An end of the program leaves WM_QUIT posted
  // again, so an outer loop (the settings dialog's) ends too.
  int RunMessageLoop();

  HWND Window() const { return hwnd_; }
  ShowController& Controller() { return *controller_; }
  // The cursor's show count that this window gave the system, the lowering of the first
  // activation and the password check's steps taken together (0 once the window has closed).
  int CursorSteps() const { return cursorSteps_; }
  // True when the show's picture keeps its pixels in the DIB section that the window copies to
  // the screen from, as GDI sees it (repaints then copy no pixels of the program's).
  bool PictureInDib() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The window, hidden, at this place.
  void Create(HWND owner, DWORD exStyle, const RECT& place);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Copies these rectangles of the picture to the screen (through the window's DIB section).
  void Paint(HDC dc, const platform::Surface& picture, std::span<const platform::Rect> rects);
  // Gives the memory DC a DIB section of this size (none left selected on failure); false when
  // GDI has none to give.
  bool MakeDib(int width, int height);
  void FreeDib();

  // PixelMemory: the DIB section, for the show's picture.
  platform::Pixel* Acquire(int width, int height) override;
  void Release(platform::Pixel* pixels, std::size_t count) override;

  // ShowFrontend
  bool InDaemonWindow() const override { return false; }
  void CoverScreen() override;
  ScreenSize Screen() const override;
  void Present(const platform::Surface& picture, std::span<const platform::Rect> changed) override;
  void ShowCursor(bool show) override;
  void CaptureInput() override;
  void ReleaseInput() override;
  std::unique_ptr<platform::Timer> CreateTimer(std::function<void()> onTick, int interval,
                                               std::string_view name) override;
  void Close() override;
  void EndProgram(int exitCode) override;
  platform::NativeWindow Handle() const override;
  platform::PixelMemory* PictureMemory() override { return this; }

  HWND hwnd_ = nullptr;
  bool companion_ = false;
  RECT monitor_{};  // the monitor a companion covers
  // The picture's DIB section, selected into a memory DC, for BitBlt: the picture's own pixels
  // while the picture has it (dibLent_), else the window's copy of them.
  HDC memoryDc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  std::uint32_t* dibBits_ = nullptr;
  int dibWidth_ = 0;
  int dibHeight_ = 0;
  bool dibLent_ = false;
  // The clip region's RGNDATA of the rectangles that Paint shows, kept between calls.
  std::vector<std::byte> regionData_;

  bool endRequested_ = false;
  int exitCode_ = 0;
  int cursorSteps_ = 0;
  std::unique_ptr<ShowController> controller_;
};

// The show on every monitor: the primary monitor's window leads, as the show of Saver mode and
// of a test run, and every further monitor gets a companion window with a show of its own (see
// ShowController). `owner` as for ShowWindow.
class MonitorShows {
 public:
  explicit MonitorShows(HWND owner = nullptr);
  MonitorShows(const MonitorShows&) = delete;
  MonitorShows& operator=(const MonitorShows&) = delete;

  // Shows the lead, whose first activation sets up every show.
  void Show() { lead_.Show(); }
  // The lead's message loop, which serves every window of the thread.
  int RunMessageLoop() { return lead_.RunMessageLoop(); }
  ShowWindow& Lead() { return lead_; }
  std::size_t Companions() const { return companions_.size(); }

 private:
  ShowWindow lead_;
  std::vector<std::unique_ptr<ShowWindow>> companions_;  // destroyed before the lead
};

// The rectangles of the monitors other than the primary, in device pixels of the virtual screen.
std::vector<RECT> OtherMonitors();

// The settings dialog's Test button: the show in fresh windows, modal to `owner` (disabled
// meanwhile; the settings' model sets TestMode around it); returns when it has closed, with 0, or
// with the exit code when a media error ended the program (WM_QUIT is then posted again for the
// dialog's loop).
int RunTestShow(HWND owner);

}  // namespace qm::saver
