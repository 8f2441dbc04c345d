// The show's behaviour, once, free of any window system: every step of the activation (media,
// full screen, cursor, capture, seed, placement rules, flag strip, music, the first transition),
// the input rules, the close request with the password check, the clean-up when the window
// closes, the slide cycle and the flag on the window's two timers, the music, the media errors,
// and a screen that changes size. The window it runs in (ShowFrontend) only carries out its
// requests and forwards the window's events to the handlers below.
//
// In a daemon's window (ShowFrontend::InDaemonWindow) the daemon owns input and locking: the show
// hides no cursor, captures nothing, and never closes on input; Right arrow still skips a song.
//
// With a folder of the user's own pictures (SaverSettings::PictureFolder) a worker thread
// prepares each next frame during the pause, and the transitions reveal those frames instead of
// the embedded photographs; a folder with nothing to show gives the embedded ones back.
//
// Several monitors in one process (Windows): the primary monitor's show leads, and each other
// monitor has a companion show with its own window, frame, transitions, picture worker and
// placement rules for its own size, the same settings and the program's one generator. What a
// session has once stays with the lead: the media files, the music, the cursor, the capture, the
// close rule with its password check. The lead's first activation sets its companions up after
// its own; input on a companion goes to the lead's close rule; when any of them closes, all do.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media_player.h"
#include "platform/timer.h"
#include "saver/pictures/picture_worker.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/flag.h"
#include "saver/slideshow/music.h"
#include "saver/slideshow/show_frontend.h"
#include "saver/slideshow/slide_cycle.h"
#include "saver/slideshow/transition_trace.h"
#include "saver/transition/engine.h"

namespace qm::saver {

// Number of coming mouse-move events to ignore; every close request in Saver mode sets it to 5,
// so that the moves that bring the pointer back to a password dialog do not ask again.
extern std::int32_t IgnoreMouseMoves;

// The virtual key of Right arrow, as FormKeyDown receives it.
inline constexpr int kVkRight = 39;

class ShowController {
 public:
  // Exit code of a show that a medium could not be written, loaded or decoded for.
  static constexpr int kExitMediaError = 1;
  // Design-time intervals of the window's two timers.
  static constexpr int kTimer1Interval = 250;
  static constexpr int kFlagTimerInterval = 150;

  // The frontend must outlive the controller; the music goes through `musicPlayer`. Both timers
  // are made and switched on here (FormCreate); before the first activation their ticks find
  // nothing to do.
  ShowController(ShowFrontend& frontend, std::unique_ptr<platform::MediaPlayer> musicPlayer);
  // A companion of `lead` on another monitor, made after the lead and before its first
  // activation. The lead should outlive it; a lead that is destroyed first closes it.
  ShowController(ShowFrontend& frontend, ShowController& lead);
  // A show destroyed without its window having closed still cleans up as FormClose does.
  ~ShowController();
  ShowController(const ShowController&) = delete;
  ShowController& operator=(const ShowController&) = delete;

  // Events of the window, as the frontend forwards them.
  // Every activation, the window's first one and each the system reports; the lead's first one
  // sets the show up, its companions' too. A later one re-runs the every-activation steps only
  // after a real deactivation since the last one that ran (the window came back after another
  // had the activation): a window may be told of the same activation more than once. A
  // companion's own activations change nothing.
  void FormActivate();
  void FormDeactivate();             // the window lost the activation
  void FormMouseMove(int x, int y);  // client coordinates
  void FormMouseDown();              // any button
  void FormKeyDown(int virtualKey);  // kVkRight skips the song; any other key asks to close
  void FormClose();                  // the window closes, whatever closed it
  void ScreenResized(int width, int height);  // the daemon's window changed size
  void WindowGone();                          // the window was destroyed by someone else

  // The close request (input, the private close message $0402). In Saver mode outside a test run
  // it asks the password provider first when "Control Panel\Desktop" "ScreenSaveUsePassword" is
  // set; otherwise it closes at once.
  void RequestClose();
  // Ends the show at once without asking for a password, the orderly way (FormClose runs): how a
  // signal of the session ends a saver.
  void CloseShow();

  bool IsClosed() const { return closed_; }
  bool FirstActivationDone() const { return !FirstActivation; }
  // True while the password provider's dialog is up (it may need the input meanwhile).
  bool InPasswordCheck() const { return lead_ ? lead_->InPasswordCheck() : inPasswordCheck_; }
  // What the window shows (Image1).
  const platform::Surface& Picture() const { return engine_.surfaces.Image1; }

  // For tests: the parts the rules work on.
  const SlideCycle& Cycle() const { return cycle_; }
  // (A companion's is its lead's.)
  const Music& MusicPlaylist() const { return companion_ ? lead_->MusicPlaylist() : *music_; }
  const FlagAnimation& Flag() const { return flag_; }
  const transition::TransitionState& State() const { return engine_.state; }
  // The file of the user's folder that the current transition or pause shows; empty while the
  // embedded photographs are shown.
  const std::string& FolderPicture() const { return folderPicture_; }
  // Waits up to `bound` until the next picture of the folder is ready or the folder has nothing
  // to show; true at once without a folder. Tests use it so that the fake clock never outruns
  // the worker.
  bool SettlePictures(std::chrono::milliseconds bound);

 private:
  ShowController(ShowFrontend& frontend, std::unique_ptr<platform::MediaPlayer> musicPlayer,
                 ShowController* lead);
  // The settings this show runs on: the program's, or a companion's copy of them, whose
  // placement rules follow its own monitor's size.
  SaverSettings& ShowSettings() { return ownSettings_ ? *ownSettings_ : Settings(); }
  // The steps of the first activation that each monitor's show takes for its own screen, the
  // ones before and after those that the lead takes once for the session; false when the show
  // ended on a media error.
  ScreenSize CoverOwnScreen();
  bool StartOwnCycle(ScreenSize screen);
  void ActivateCompanion();
  // A timer of the window whose ticks draw: each waits for the window first, and is traced.
  std::unique_ptr<platform::Timer> DrawingTimer(void (ShowController::*handler)(), int interval,
                                                std::string_view name);
  void Timer1Timer();
  void flagTimerTimer();
  // Hands the rectangles that the engine recorded to the window, and forgets them.
  void RepaintDamage();
  // A medium that cannot be loaded or decoded: the media go, the show and the program end.
  void EndOnMediaError();
  // The placement rules for a screen of this size, from the settings as the user chose them.
  void ApplyPlacementRules(int width, int height);
  // The user's pictures: the worker for a screen of this size, and the cycle's next frame.
  void StartPictureWorker(int width, int height);
  FrameRequest PictureRequest(int width, int height) const;
  FolderFrame TakeFolderFrame(platform::Surface& frame);

  ShowFrontend& frontend_;
  // QUILLMOOR_TRACE_TIMERS: what each transition cost the engine, to tell the window's cost from
  // the effects'.
  const bool tracing_ = TransitionTrace::Wanted();
  TransitionTrace trace_;
  const bool companion_;                        // the show of a monitor other than the primary
  ShowController* lead_ = nullptr;              // a companion's lead; null for the lead itself
  std::vector<ShowController*> companions_;     // the lead's companions
  std::unique_ptr<SaverSettings> ownSettings_;  // a companion's copy of the settings
  // The components of the form, in the order they depend on each other.
  std::unique_ptr<platform::Timer> Timer1;
  transition::Engine engine_;
  SlideCycle cycle_;
  FlagAnimation flag_;
  std::unique_ptr<platform::Timer> flagTimer;
  std::unique_ptr<platform::MediaPlayer> musicPlayer_;  // the lead's alone, as the music
  std::optional<Music> music_;
  std::unique_ptr<PictureWorker> pictures_;  // only while the folder's pictures are shown
  std::string folderPicture_;

  // Anchor of the mouse-move test in client coordinates; -1, -1 until the first move.
  std::int32_t LastMouseX = -1;
  std::int32_t LastMouseY = -1;
  bool FirstActivation = true;
  bool deactivated_ = false;  // lost the activation since the last FormActivate that ran

  // The placement the user chose, before the rules for the screen's size changed it in memory.
  bool chosenStretch_ = false;
  bool chosenRandomPosition_ = false;

  bool closed_ = false;
  bool inPasswordCheck_ = false;
  bool cursorHidden_ = false;  // the first activation lowered the cursor's show count
  bool captured_ = false;
};

}  // namespace qm::saver
