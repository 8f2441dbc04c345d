// A repeating timer as the show's logic sees it. The window gives it a Qt timer; tests give it a
// fake clock. Switching it on (re)starts its interval from that moment.
#pragma once

namespace qm::platform {

class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
};

}  // namespace qm::platform
