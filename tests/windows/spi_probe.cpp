// The screensaver's switch and timeout as another process sees them, for the makedefault test:
// SystemParametersInfoA's changes with fWinIni 0 are kept by the running Wine server, not in the
// profile, so only a process of its own shows what makedefault left (a process reads them once
// and keeps its copy).
//   spi_probe get <file>                    writes "<active> <timeout>" into the file
//   spi_probe set <active> <timeout>        sets both, without saving them
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "get") == 0) {
    BOOL active = -1;
    int timeout = -1;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) ||
        !SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0))
      return 2;
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return 3;
    std::fprintf(out, "%d %d", active, timeout);
    return std::fclose(out) == 0 ? 0 : 3;
  }
  if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
    const BOOL ok = SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE,
                                          static_cast<UINT>(std::atoi(argv[2])), nullptr, 0) &&
                    SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT,
                                          static_cast<UINT>(std::atoi(argv[3])), nullptr, 0);
    return ok ? 0 : 2;
  }
  return 9;
}
