// Quillmoor, the photo-slideshow screensaver.
#include "saver/host/startup.h"

int main(int argc, char** argv) {
  return qm::saver::Startup(argc, argv);
}
