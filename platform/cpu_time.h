// CPU time as the show's trace counts it (QUILLMOOR_TRACE_TIMERS): what the calling thread has
// spent, whatever else runs on the machine, and what the whole process has, all threads together.
#pragma once

namespace qm::platform {

// CPU time of the calling thread so far, in ms.
double ThreadCpuMs();

// CPU time of the whole process so far, in ms.
double ProcessCpuMs();

}  // namespace qm::platform
