// Background threads of the show (the preparation of the next picture) run below the GUI thread,
// so that on a busy machine the scheduler gives the GUI thread's ticks the core first and a
// decode never makes a tick late.
#pragma once

namespace qm::platform {

// Lowers the calling thread's scheduling priority, never that of the process's other threads.
// Best effort: where the system refuses, the thread runs on at its priority.
void LowerThisThreadPriority();

}  // namespace qm::platform
