// The owner's event loop for the Windows tests: this thread's messages dispatched until a
// condition holds or a bound runs out.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace qm::test {

// Dispatches this thread's messages until `done` is true (checked after each turn) or `timeout`
// has passed; returns `done`'s last answer.
inline bool PumpMessagesUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return false;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait < 10 ? wait : 10),
                              QS_ALLINPUT);
  }
}

// Dispatches what arrives during `period`: for checking that nothing more comes.
inline void PumpMessagesFor(std::chrono::milliseconds period) {
  PumpMessagesUntil([] { return false; }, period);
}

}  // namespace qm::test
