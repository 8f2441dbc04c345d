// The show's life cycle, its input, the close request with the password check, and the wiring of
// the slide cycle, the flag and the music to the window's timers and media player.
#include "saver/slideshow/show_controller.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/bmp.h"
#include "platform/password.h"
#include "platform/path_name.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"
#include "saver/slideshow/picture_caption.h"

namespace qm::saver {

std::int32_t IgnoreMouseMoves = 0;

namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

// Moves of more than this many pixels on both axes at once close the show.
constexpr int kMoveThreshold = 2;

// Pictures are laid out for a screen of at least this size; a smaller one gets them stretched.
constexpr int kLayoutWidth = 800;
constexpr int kLayoutHeight = 600;

}  // namespace

ShowController::ShowController(ShowFrontend& frontend,
                               std::unique_ptr<platform::MediaPlayer> musicPlayer)
    : ShowController(frontend, std::move(musicPlayer), nullptr) {}

ShowController::ShowController(ShowFrontend& frontend, ShowController& lead)
    : ShowController(frontend, nullptr, &lead) {}

ShowController::ShowController(ShowFrontend& frontend,
                               std::unique_ptr<platform::MediaPlayer> musicPlayer,
                               ShowController* lead)
    : frontend_(frontend),
      companion_(lead != nullptr),
      lead_(lead),
      ownSettings_(lead ? std::make_unique<SaverSettings>(Settings()) : nullptr),
      Timer1(DrawingTimer(&ShowController::Timer1Timer, kTimer1Interval, "Timer1")),
      engine_(ShowSettings(), platform::ProgramRandom(), *Timer1),
      cycle_(engine_, [this] { EndOnMediaError(); }),
      flag_(engine_, cycle_),
      flagTimer(DrawingTimer(&ShowController::flagTimerTimer, kFlagTimerInterval, "flagTimer")),
      musicPlayer_(std::move(musicPlayer)) {
  if (companion_) {
    lead_->companions_.push_back(this);
  } else {
    music_.emplace(*musicPlayer_);
  }
  // FormCreate. Both timers run from the form's creation.
  FirstActivation = true;
  Timer1->SetEnabled(true);
  flagTimer->SetEnabled(true);
}

std::unique_ptr<platform::Timer> ShowController::DrawingTimer(void (ShowController::*handler)(),
                                                              int interval, std::string_view name) {
  std::function<void()> onTick;
  if (tracing_) {
    onTick = [this, handler] {
      frontend_.BeforeDrawing();
      trace_.TickStarted();
      (this->*handler)();
      trace_.TickEndedToTrace(engine_.state.ActiveEffect);
    };
  } else {
    onTick = [this, handler] {
      frontend_.BeforeDrawing();
      (this->*handler)();
    };
  }
  return frontend_.CreateTimer(std::move(onTick), interval, name);
}

ShowController::~ShowController() {
  if (!closed_ && !FirstActivation) FormClose();
  closed_ = true;  // nothing below calls back into this show
  if (music_) music_->Stop();
  if (lead_) std::erase(lead_->companions_, this);
  // Companions still alive lose their lead, closed.
  for (ShowController* companion : companions_) {
    companion->lead_ = nullptr;
    companion->CloseShow();
  }
}

void ShowController::FormActivate() {
  if (closed_ || companion_) return;
  // Only a window that lost the activation gets it back.
  if (!FirstActivation && !deactivated_) return;
  deactivated_ = false;
  frontend_.BeforeDrawing();
  engine_.state.EffectRunning = false;
  // Every activation writes the show's media anew. When they cannot be written (ExtractMedia has
  // deleted what it wrote) the show and the program end at once, without a message; in a test
  // run the settings dialog ends with it.
  if (!ExtractMedia()) {
    EndOnMediaError();
    return;
  }
  cycle_.RestartPictureScan();
  if (!FirstActivation) {
    // A later activation cut the running effect short. Without a pause to wait for, the cycle
    // would stand still for good: it goes on with the pause, then the first shown picture.
    if (cycle_.SlidePhase != 0 && !cycle_.PausePending) {
      cycle_.AdvanceSlideCycle();
      RepaintDamage();
    }
    return;
  }
  // What follows is the first activation's set-up.
  FirstActivation = false;
  const ScreenSize screen = CoverOwnScreen();

  if (!frontend_.InDaemonWindow()) {
    // Without a cursor, and with mouse and keyboard captured, so that every event reaches the
    // window.
    frontend_.ShowCursor(false);
    cursorHidden_ = true;
    frontend_.CaptureInput();
    captured_ = true;
  }

  platform::ProgramRandom().SeedFromClock();

  SaverSettings& s = Settings();
  chosenStretch_ = s.StretchImagesToFit;
  chosenRandomPosition_ = s.RandomImagePosition;
  music_->CurrentSong = 1;
  if (!StartOwnCycle(screen)) return;

  // Every failure of the music leaves the show running, silent.
  music_->Start(s);

  // The first transition starts now; its first step comes with the next tick. The first
  // picture of a folder is not waited for: the screen stays black while it is prepared, the
  // cycle asking for it every few ticks, so that the ticks and the user's input are never held
  // up by a decode.
  cycle_.AdvanceSlideCycle();
  RepaintDamage();

  // The other monitors, now that the media are written and the generator is seeded. A copy of
  // the list: a companion that fails ends them all.
  for (ShowController* companion : std::vector<ShowController*>(companions_)) {
    if (closed_) break;
    companion->ActivateCompanion();
  }
}

void ShowController::FormDeactivate() {
  deactivated_ = true;
}

ScreenSize ShowController::CoverOwnScreen() {
  frontend_.CoverScreen();
  engine_.surfaces.Image1.UseMemory(frontend_.PictureMemory());
  const ScreenSize screen = frontend_.Screen();
  transition::ClearDisplay(engine_, screen.width, screen.height);
  cycle_.ResetForShow();
  LastMouseX = -1;
  LastMouseY = -1;
  return screen;
}

bool ShowController::StartOwnCycle(ScreenSize screen) {
  SaverSettings& s = ShowSettings();
  ApplyPlacementRules(screen.width, screen.height);
  engine_.state.PlacementWidth = kLayoutWidth;
  engine_.state.PlacementHeight = kLayoutHeight;
  engine_.state.EffectRunning = false;
  engine_.state.ActiveEffect = 0;

  if (s.ShowFlag) {
    try {
      platform::LoadBmpFile(GetTempDirectory() + FlagsFileName(), engine_.surfaces.flags);
    } catch (const std::exception&) {
      EndOnMediaError();
      return false;
    }
    flag_.ResetForShow();
  }

  if (!s.PictureFolder.empty()) StartPictureWorker(screen.width, screen.height);
  return true;
}

void ShowController::ActivateCompanion() {
  if (closed_ || !FirstActivation || !lead_) return;
  FirstActivation = false;
  frontend_.BeforeDrawing();
  // The settings as the lead loaded them, with the placement the user chose: the lead's screen
  // may have changed it in the program's settings.
  *ownSettings_ = Settings();
  chosenStretch_ = lead_->chosenStretch_;
  chosenRandomPosition_ = lead_->chosenRandomPosition_;
  const ScreenSize screen = CoverOwnScreen();
  if (!StartOwnCycle(screen)) return;
  // Each monitor starts further on in the marked pictures, so that they show different ones.
  const auto position = std::find(lead_->companions_.begin(), lead_->companions_.end(), this) -
                        lead_->companions_.begin();
  for (std::ptrdiff_t k = 0; k <= position; ++k)
    cycle_.PictureIndex = SlideCycle::NextPicture(cycle_.PictureIndex, ownSettings_->ShowPictures);
  cycle_.AdvanceSlideCycle();
  RepaintDamage();
}

void ShowController::FormClose() {
  if (closed_) return;
  closed_ = true;
  Timer1->SetEnabled(false);
  flagTimer->SetEnabled(false);
  if (captured_) {
    captured_ = false;
    frontend_.ReleaseInput();
  }
  if (companion_) {
    // One monitor's show closing ends the others; the lead cleans up for the session.
    if (lead_) lead_->CloseShow();
  } else {
    // The music stops before its files go; no end-of-play notification is acted upon from now
    // on. The companions read the media files too: they close first.
    music_->Stop();
    for (ShowController* companion : std::vector<ShowController*>(companions_))
      companion->CloseShow();
    DeleteMedia();
  }
  pictures_.reset();
  if (cursorHidden_) {
    cursorHidden_ = false;
    frontend_.ShowCursor(true);
  }
}

void ShowController::CloseShow() {
  if (closed_) return;
  frontend_.Close();
  // A window that closes later, or never showed, gets the clean-up now all the same.
  if (!closed_) FormClose();
}

void ShowController::EndOnMediaError() {
  if (companion_) {
    if (lead_) lead_->EndOnMediaError();
    return;
  }
  DeleteMedia();
  CloseShow();
  frontend_.EndProgram(kExitMediaError);
}

void ShowController::WindowGone() {
  if (closed_) return;
  if (companion_) {
    if (lead_) lead_->WindowGone();
    return;
  }
  // Destroyed without ending us first (the daemon's window, or ours by another client): the end
  // of a closed window. A test run returns to the settings dialog as after any close.
  CloseShow();
  if (!TestMode) frontend_.EndProgram(0);
}

void ShowController::Timer1Timer() {
  cycle_.Timer1Timer();
  RepaintDamage();
}

void ShowController::flagTimerTimer() {
  flag_.flagTimerTimer();
  RepaintDamage();
}

void ShowController::RepaintDamage() {
  transition::DamageList& damage = engine_.damage;
  if (damage.Empty()) return;
  if (!closed_) {
    if (tracing_) trace_.Presenting();
    frontend_.Present(engine_.surfaces.Image1, damage.Rects());
  }
  damage.Clear();
}

void ShowController::ApplyPlacementRules(int width, int height) {
  SaverSettings& s = ShowSettings();
  s.StretchImagesToFit = chosenStretch_;
  s.RandomImagePosition = chosenRandomPosition_;
  if (s.StretchImagesToFit) s.RandomImagePosition = false;
  if (width < kLayoutWidth || height < kLayoutHeight) {
    s.StretchImagesToFit = true;
    s.RandomImagePosition = false;
  }
}

void ShowController::StartPictureWorker(int width, int height) {
  // A generator of its own, for the worker's thread, drawn from the program's so that a show
  // seeded alike runs alike.
  platform::SeededRandom& program = platform::ProgramRandom();
  const auto seed = static_cast<std::uint64_t>(program.R(1 << 30)) << 30 |
                    static_cast<std::uint64_t>(program.R(1 << 30));
  PictureWorker::Options options;
  if (ShowSettings().ShowPictureCaptions)
    options.prepare = CaptionedPrepare(ShowSettings().ShowFlag);
  try {
    pictures_ = std::make_unique<PictureWorker>(
        platform::PathFromName(ShowSettings().PictureFolder), PictureRequest(width, height),
        std::make_unique<platform::SeededRandom>(seed), std::move(options));
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "quillmoor: the pictures of \"%s\" cannot be prepared (%s); showing the "
                 "embedded photographs\n",
                 ShowSettings().PictureFolder.c_str(), e.what());
    return;
  }
  cycle_.UseFolderPictures([this](platform::Surface& frame) { return TakeFolderFrame(frame); });
}

FrameRequest ShowController::PictureRequest(int width, int height) const {
  // The user's placement choice. A small screen stretches the embedded photographs so that none
  // is cut; the user's pictures are shown whole in every mode, so there the small screen only
  // turns the random position off, as it does for the photographs.
  const bool small = width < kLayoutWidth || height < kLayoutHeight;
  const bool random = chosenRandomPosition_ && !chosenStretch_ && !small;
  return {{width, height},
          FitModeFor(chosenStretch_, random),
          {engine_.state.PlacementWidth, engine_.state.PlacementHeight}};
}

FolderFrame ShowController::TakeFolderFrame(platform::Surface& frame) {
  if (!pictures_) return FolderFrame::kNone;
  if (const std::optional<PictureWorker::Taken> taken = pictures_->TakeFrame(frame)) {
    folderPicture_ = taken->path;
    return FolderFrame::kTaken;
  }
  if (pictures_->NoPictures()) {
    // The worker has said why on stderr; its thread has nothing more to do.
    pictures_.reset();
    folderPicture_.clear();
    return FolderFrame::kNone;
  }
  return FolderFrame::kNotReady;
}

bool ShowController::SettlePictures(std::chrono::milliseconds bound) {
  return !pictures_ || pictures_->WaitUntilSettled(bound);
}

void ShowController::ScreenResized(int width, int height) {
  if (closed_ || FirstActivation) return;
  frontend_.BeforeDrawing();
  // The frame being revealed was composed for the old size: start over with the next picture.
  engine_.timer1.SetEnabled(false);
  transition::ClearDisplay(engine_, width, height);
  ApplyPlacementRules(width, height);
  if (pictures_) pictures_->SetRequest(PictureRequest(width, height));
  engine_.state.EffectRunning = false;
  engine_.state.ActiveEffect = 0;
  cycle_.ResetForShow();  // the black screen of the new size has no picture and no flag slot
  cycle_.AdvanceSlideCycle();
  if (closed_ || cycle_.Failed()) return;
  engine_.timer1.SetEnabled(true);
  RepaintDamage();
}

void ShowController::RequestClose() {
  if (closed_ || inPasswordCheck_) return;
  if (companion_) {
    if (lead_) lead_->RequestClose();
    return;
  }
  // The daemon that handed us its window does the locking.
  if (RunMode != RunModeKind::Saver || TestMode || frontend_.InDaemonWindow()) {
    music_->Stop();
    DeleteMedia();
    CloseShow();
    return;
  }

  IgnoreMouseMoves = 5;
  bool mayClose = true;
  inPasswordCheck_ = true;
  try {
    platform::Registry registry;
    if (registry.OpenKey(kDesktopKey, false)) {
      frontend_.ShowCursor(true);
      try {
        if (registry.ReadInteger(kUsePasswordValue) != 0) {
          if (const platform::VerifyScreenSavePwdFn verify = platform::FindVerifyScreenSavePwd())
            mayClose = verify(frontend_.Handle());
        }
      } catch (const std::exception&) {
        mayClose = true;  // unreadable flag, or a failing provider: let the user out
      }
      frontend_.ShowCursor(false);
    }
    registry.CloseKey();
  } catch (const std::exception&) {
    mayClose = true;
  }
  inPasswordCheck_ = false;
  if (mayClose) CloseShow();
}

void ShowController::FormMouseMove(int x, int y) {
  if (closed_ || frontend_.InDaemonWindow()) return;  // the daemon owns the input
  if (IgnoreMouseMoves > 0) {
    --IgnoreMouseMoves;
    return;
  }
  if (LastMouseX == -1 && LastMouseY == -1) {
    LastMouseX = x;
    LastMouseY = y;
    return;
  }
  // Both axes at once: a move along one axis only (a bumped desk, a sliding mouse) never ends
  // the show, and small moves add up against the anchor.
  if (std::abs(x - LastMouseX) > kMoveThreshold && std::abs(y - LastMouseY) > kMoveThreshold) {
    LastMouseX = x;
    LastMouseY = y;
    RequestClose();
  }
}

void ShowController::FormMouseDown() {
  if (frontend_.InDaemonWindow()) return;
  RequestClose();
}

void ShowController::FormKeyDown(int virtualKey) {
  if (virtualKey == kVkRight) {
    // The next song: closing this one raises its end-of-play notification, which plays the
    // next. The key never closes the show.
    if (companion_) {
      if (lead_) lead_->FormKeyDown(virtualKey);
    } else {
      music_->SkipSong();
    }
    return;
  }
  if (frontend_.InDaemonWindow()) return;
  RequestClose();
}

}  // namespace qm::saver
