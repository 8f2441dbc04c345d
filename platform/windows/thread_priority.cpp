// Thread priority on Windows: one step below normal for the calling thread alone, which the
// scheduler serves after the GUI thread at normal priority.
#include "platform/thread_priority.h"

#include <windows.h>

namespace qm::platform {

void LowerThisThreadPriority() {
  // A failure leaves the thread at its priority, which is harmless.
  static_cast<void>(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
}

}  // namespace qm::platform
