// A second process for the instance-lock test:
//   lock_probe try <name>              exit code 1 when it could take the marker, 0 when not
//   lock_probe hold <name> <event>     takes it, sets the named event, and waits (at most two
//                                      minutes) to be killed; exit code 2 when it could not
#include <windows.h>

#include <cstring>

#include "platform/instance_lock.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "try") == 0)
    return qm::platform::InstanceLock::Acquire(argv[2]) ? 1 : 0;
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
    auto lock = qm::platform::InstanceLock::Acquire(argv[2]);
    if (!lock) return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (ready == nullptr || !SetEvent(ready)) return 3;
    Sleep(120000);
    return 0;
  }
  return 9;
}
