// The resources on Windows: the media are real resources of the executable, found by the
// system's resource functions with the bytes the generator made; and each program is one file
// with its icon, manifest and version information, needing no DLL but the system's.
#include "platform/resources.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/windows/child_process.h"

namespace qm::platform {
namespace {

// The generator's output folder, through Wine's drive for the build machine's files.
std::string MediaFile(const std::string& name) {
  // QM_MEDIA_DIR is an absolute path on the build machine. Behind Z: it opens the same file from
  // inside Wine, since Windows accepts forward slashes too.
  return std::string("Z:") + QM_MEDIA_DIR + "/" + name;
}

std::string Bytes(const Resource& r) {
  return {reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()};
}

TEST(WindowsResources, TheMediaAreResourcesOfTheExecutable) {
  std::vector<std::string> expected;
  // The list comes to 53 entries: 20 pictures, 20 minis, 4 songs and the 9 named bitmaps below.
  for (int n = 1; n <= 20; ++n) {
    expected.push_back("JPG/IMAGE" + std::to_string(n));
    expected.push_back("BMP/MINI" + std::to_string(n));
  }
  for (int n = 1; n <= 4; ++n) expected.push_back("MID/SONG" + std::to_string(n));
  for (const char* name : {"FLAGS", "PREVL", "PREVS", "MONITOR", "SMALLFLAG", "SERVICE1",
                           "SERVICE2", "SERVICE3", "ABOUTICON"})
    expected.push_back(std::string("BMP/") + name);
  // Both lists are sorted as text, so the table's own order does not matter. As vectors they keep
  // duplicates, so a missing, extra or repeated resource makes the comparison fail.
  std::sort(expected.begin(), expected.end());

  std::vector<std::string> listed;
  for (const Resource& r : ResourceTable()) {
    listed.push_back(std::string(r.type) + "/" + std::string(r.name));
    EXPECT_EQ(r.language, 1033) << r.name;
    // The system's own look-up finds the same bytes.
    const std::string type(r.type), name(r.name);
    HRSRC found = ::FindResourceA(nullptr, name.c_str(), type.c_str());
    ASSERT_NE(found, nullptr) << name;
    // This compares addresses, not contents: the table has to point at the resource mapped with
    // the executable, and a copy with equal bytes would fail.
    EXPECT_EQ(LockResource(LoadResource(nullptr, found)), r.bytes.data()) << name;
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);

  for (const char* name : {"IMAGE7", "SONG4", "FLAGS", "MINI20"}) {
    // The first letter picks the type: IMAGE7 gives JPG, SONG4 gives MID, FLAGS and MINI20 give
    // BMP. A bitmap such as SMALLFLAG or SERVICE1 would be taken for MID here, so adding one needs
    // another rule.
    const std::string type = name[0] == 'I' ? "JPG" : name[0] == 'S' ? "MID" : "BMP";
    const Resource* r = FindResource(name, type);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(Bytes(*r), test::ReadFile(MediaFile(std::string(name) + "." +
                                                  (type == "JPG"   ? "jpg"
                                                   : type == "MID" ? "mid"
                                                                   : "bmp"))))
        << name;
  }
  // Letter case does not count in name or type. Two null results cannot satisfy this, because the
  // loop above has already required IMAGE7 to be found.
  EXPECT_EQ(FindResource("image7", "jpg"), FindResource("IMAGE7", "JPG"));
  // The name exists, but only as a JPG: name and type must both match.
  EXPECT_EQ(FindResource("IMAGE7", "BMP"), nullptr);
  EXPECT_EQ(FindResource("IMAGE21", "JPG"), nullptr);
  EXPECT_EQ(FindResource("", ""), nullptr);
}

// The names of the DLLs a program imports, read from its file's import table.
std::set<std::string> ImportedDlls(const std::string& program) {
  std::set<std::string> names;
  // With this flag the system lays the image out by its sections, so the table's relative
  // addresses can be added to the base, yet it neither runs the program's code nor loads its
  // imports.
  HMODULE image = LoadLibraryExA(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  // An unreadable program gives an empty set, which the caller has to tell apart from a good
  // result.
  if (image == nullptr) return names;
  const auto* base = reinterpret_cast<const BYTE*>(image);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // These headers have the layout of the test's own build, so the program must be of the same
  // bitness.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The table carries no count; a descriptor whose Name is zero ends it. A zero directory address
  // means there is no table at all.
  for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       dir.VirtualAddress != 0 && d->Name != 0; ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    // DLL names are compared without regard to case, so KERNEL32.dll becomes kernel32.dll to match
    // the caller's lower-case list.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    names.insert(name);
  }
  FreeLibrary(image);
  return names;
}

// The processor a program file is built for: the Machine of its file header (0 when the file is
// no PE file).
WORD FileMachine(const std::string& program) {
  const std::string bytes = test::ReadFile(program);
  std::uint32_t offset = 0;
  if (bytes.size() < 0x40) return 0;
  std::memcpy(&offset, bytes.data() + 0x3c, sizeof offset);
  if (bytes.size() < std::size_t{offset} + 6 || bytes.compare(offset, 4, "PE\0\0", 4) != 0)
    return 0;
  WORD machine = 0;
  std::memcpy(&machine, bytes.data() + offset + 4, sizeof machine);
  return machine;
}

// The Machine of this test program: the suite's build is 32- or 64-bit as the programs are.
WORD OwnMachine() {
  const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew)->FileHeader.Machine;
}

// One text of the version information of a program file.
std::string VersionText(const std::string& program, const char* key) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<BYTE> info(size);
  if (!GetFileVersionInfoA(program.c_str(), 0, size, info.data())) return {};
  char* text = nullptr;
  UINT length = 0;
  // Only the string table with this exact name is searched; a text stored under another one comes
  // back empty.
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + key;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
    return {};
  // The length counts the terminating zero: "Quillmoor" reports 10 and 9 characters are kept. The
  // text points into info, so it is copied before that buffer goes.
  return std::string(text, length > 0 ? length - 1 : 0);
}

// The program's icon (RT_GROUP_ICON 1) holds a picture for each size Explorer and Settings ask
// for, and the system picks that very picture for each: none is scaled up from a smaller one.
void ExpectIconOfEverySize(HMODULE file) {
  HRSRC group = ::FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));
  ASSERT_NE(group, nullptr) << "the icon (RT_GROUP_ICON)";
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(file, group)));
  const DWORD directorySize = SizeofResource(file, group);
  ASSERT_GE(directorySize, 6u);
  WORD count = 0;
  std::memcpy(&count, directory + 4, sizeof count);
  ASSERT_EQ(directorySize, 6u + 14u * count);  // GRPICONDIR and its GRPICONDIRENTRY rows
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = directory + 6 + 14 * i;
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    WORD bits = 0;
    std::memcpy(&bits, entry + 6, sizeof bits);
    EXPECT_EQ(bits, 32) << sizes.back();
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
  for (const int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC picture = ::FindResourceA(file, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
    ASSERT_NE(picture, nullptr) << id;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(file, picture)));
    const DWORD length = SizeofResource(file, picture);
    ASSERT_GE(length, 24u);
    LONG width = 0;
    if (std::memcmp(bytes, "\x89PNG", 4) == 0) {
      width = static_cast<LONG>(bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]);
      EXPECT_EQ(size, 256) << "only the largest is PNG";
    } else {
      std::memcpy(&width, bytes + 4, sizeof width);  // BITMAPINFOHEADER.biWidth
    }
    EXPECT_EQ(width, size) << "the system picks a picture of another size";
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(bytes), length, TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << "the system cannot read the picture";
    if (icon != nullptr) DestroyIcon(icon);
  }
}

struct ProgramCase {
  // It is appended to the folder as it stands, so ProgramFolder has to end with a separator.
  const char* path;  // from the test program's folder
  const char* fileName;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.fileName;
}

class WindowsPrograms : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(WindowsPrograms, OneFileWithItsIconManifestAndVersion) {
  const std::string program = test::ProgramFolder() + GetParam().path;
  ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES) << program;
  const WORD machine = OwnMachine();
  ASSERT_TRUE(machine == IMAGE_FILE_MACHINE_I386 || machine == IMAGE_FILE_MACHINE_AMD64) << machine;
  EXPECT_EQ(FileMachine(program), machine) << "built for another processor than its build";

  // Only the system's own DLLs: the compiler's runtimes are linked in. (The settings dialog in
  // Quillmoor.scr draws with the visual styles of uxtheme.dll.)
  const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll",   "user32.dll",
                                        "advapi32.dll", "gdi32.dll",    "ole32.dll",
                                        "shell32.dll",  "winmm.dll",    "windowscodecs.dll",
                                        "oleaut32.dll", "comctl32.dll", "uxtheme.dll"};
  const std::set<std::string> imports = ImportedDlls(program);
  EXPECT_FALSE(imports.empty());
  for (const std::string& dll : imports)
    EXPECT_TRUE(system.count(dll) == 1 || dll.rfind("api-ms-win-", 0) == 0) << dll;

  EXPECT_EQ(VersionText(program, "ProductName"), "Quillmoor");
  EXPECT_EQ(VersionText(program, "CompanyName"), "Talvence");
  EXPECT_EQ(VersionText(program, "OriginalFilename"), GetParam().fileName);
  EXPECT_EQ(VersionText(program, "FileVersion"), QM_VERSION);

  HMODULE file = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  ExpectIconOfEverySize(file);
  HRSRC manifest = ::FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr) << "the manifest (RT_MANIFEST)";
  const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                         SizeofResource(file, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  // Per-monitor DPI awareness and the UTF-8 code page. Wine treats every program as aware, so
  // only Windows itself would show the first missing.
  EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << text;
  EXPECT_NE(text.find(">UTF-8</activeCodePage>"), std::string::npos) << text;
  // The program's own identity, the first in the manifest, names its processor.
  const std::size_t own = text.find("<assemblyIdentity ");
  ASSERT_NE(own, std::string::npos) << text;
  const std::string identity = text.substr(own, text.find('>', own) - own);
  EXPECT_NE(identity.find(machine == IMAGE_FILE_MACHINE_I386 ? "processorArchitecture=\"x86\""
                                                             : "processorArchitecture=\"amd64\""),
            std::string::npos)
      << identity;
  FreeLibrary(file);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WindowsPrograms,
    ::testing::Values(ProgramCase{"..\\..\\makedefault\\makedefault.exe", "makedefault.exe"},
                      ProgramCase{"..\\..\\saver\\Quillmoor.scr", "Quillmoor.scr"},
                      ProgramCase{"..\\..\\maillist\\maillist.exe", "maillist.exe"}),
    [](const ::testing::TestParamInfo<ProgramCase>& param) {
      return std::string(param.param.fileName)
          .substr(0, std::string(param.param.fileName).find('.'));
    });

// The screensaver carries its whole show, and the name the display settings list it by.
TEST(WindowsPrograms, TheScreensaverCarriesItsMediaAndItsName) {
  const std::string program = test::ProgramFolder() + "..\\..\\saver\\Quillmoor.scr";
  HMODULE file = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr) << program;
  for (const auto& [name, type] :
       {std::pair{"IMAGE1", "JPG"}, std::pair{"IMAGE20", "JPG"}, std::pair{"FLAGS", "BMP"},
        std::pair{"MINI20", "BMP"}, std::pair{"SONG4", "MID"}, std::pair{"PREVL", "BMP"}})
    EXPECT_NE(::FindResourceA(file, name, type), nullptr) << name;
  char text[64] = {};
  // The count leaves out the terminating zero, and 0 means that string 1 does not exist.
  EXPECT_GT(LoadStringA(file, 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "Quillmoor");
  FreeLibrary(file);
}

}  // namespace
}  // namespace qm::platform
