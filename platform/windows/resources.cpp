// The resource table on Windows: the executable's own resources of named types (those of the
// resource scripts that cmake/QuillmoorResources.cmake writes), read once through the system's
// resource functions. Their bytes are mapped with the executable and stay valid for the run.
#include "platform/resources.h"

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

// The system's header maps the name of our look-up to FindResourceA.
#undef FindResource

namespace qm::platform {

namespace {

struct Table {
  std::deque<std::string> texts;  // the type and name texts the entries view
  std::vector<Resource> entries;
};

struct Enumeration {
  HMODULE module;
  Table* table;
  std::vector<std::string> types;
  std::vector<std::string> names;  // of the type being listed
};

// Only named types and names: numbered ones are the icons, version information and manifest.
bool IsName(LPCSTR id) {
  return !IS_INTRESOURCE(id);
}

BOOL CALLBACK OnType(HMODULE, LPSTR type, LONG_PTR context) {
  if (IsName(type)) reinterpret_cast<Enumeration*>(context)->types.emplace_back(type);
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
  if (IsName(name)) reinterpret_cast<Enumeration*>(context)->names.emplace_back(name);
  return TRUE;
}

BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language,
                         LONG_PTR context) {
  Table& table = *reinterpret_cast<Enumeration*>(context)->table;
  HRSRC found = FindResourceExA(module, type, name, language);
  if (found == nullptr) return TRUE;
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return TRUE;
  const void* bytes = LockResource(loaded);
  const DWORD size = SizeofResource(module, found);
  if (bytes == nullptr && size != 0) return TRUE;
  const std::string& t = table.texts.emplace_back(type);
  const std::string& n = table.texts.emplace_back(name);
  table.entries.push_back(Resource{
      t, n, language, {static_cast<const std::byte*>(bytes), static_cast<std::size_t>(size)}});
  return TRUE;
}

Table ReadTable() {
  Table table;
  Enumeration e{GetModuleHandleA(nullptr), &table, {}, {}};
  EnumResourceTypesA(e.module, OnType, reinterpret_cast<LONG_PTR>(&e));
  for (const std::string& type : e.types) {
    e.names.clear();
    EnumResourceNamesA(e.module, type.c_str(), OnName, reinterpret_cast<LONG_PTR>(&e));
    for (const std::string& name : e.names)
      EnumResourceLanguagesA(e.module, type.c_str(), name.c_str(), OnLanguage,
                             reinterpret_cast<LONG_PTR>(&e));
  }
  return table;
}

}  // namespace

std::span<const Resource> ResourceTable() {
  static const Table table = ReadTable();
  return table.entries;
}

}  // namespace qm::platform
