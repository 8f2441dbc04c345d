// SIGTERM, SIGINT and SIGHUP: how a screensaver daemon or the session ends a saver. They end the
// program at every point of its life, the orderly way wherever that can be had:
//
//  - The handler only records the signal and writes a byte to a pipe. Whatever waits (the event
//    loop, through AttachToEventLoop; a message box of the start-up, through WakeFd) sees the
//    pipe become readable and ends its work, so windows close and their clean-up runs.
//  - A signal that arrives before the event loop runs waits in the pipe: the loop ends as soon as
//    it starts.
//  - Should the orderly end not come within kOrderlyEndSeconds (the program is stuck where
//    nothing looks at the pipe), or should a second signal come, the program ends at once, as
//    the signal's default would have ended it.
#pragma once

#include <functional>

namespace qm::saver {

class SessionSignals {
 public:
  static constexpr unsigned kOrderlyEndSeconds = 5;

  // Installs the handlers; the previous ones come back with the object's end, and the watchdog
  // of a pending orderly end is called off then.
  SessionSignals();
  ~SessionSignals();
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  // A descriptor that becomes readable once a signal has come; -1 when the pipe could not be
  // made. Reading it is the event loop's business: others only poll it.
  static int WakeFd();
  // True once a signal has come.
  static bool Requested();

  // Runs `onSignal` in the event loop of the calling thread when a signal has come (at once, when
  // one came before). Needs a Qt application object.
  void AttachToEventLoop(std::function<void()> onSignal);
};

}  // namespace qm::saver
