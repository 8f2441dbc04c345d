// makedefault.exe PATH: makes PATH the system's screensaver and switches the screensaver on. No
// window, no output; the exit code is always 0. Every argument is the path as Windows passes it
// (the Linux program's --help and --version are not Windows conventions).
#include "makedefault/make_default.h"

int main(int argc, char** argv) {
  qm::makedefault::MakeDefault(argc > 1 ? argv[1] : "");
  return 0;
}
