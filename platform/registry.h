// The per-user key store: the registry's HKEY_CURRENT_USER.
//
// The calls mirror what the saver needs of a registry object: open a key (optionally creating
// it), read and write typed values, close. Key paths compare case-insensitively and may be given
// with or without a leading backslash; value names compare case-insensitively too, and "" is the
// key's default value.
//
// Windows: the system's registry itself. A key is opened with full access and created
// non-volatile; integers and booleans are REG_DWORD, strings REG_SZ written with their terminating
// zero.
//
// Linux: a stand-in in one text file of the registry-export format
// (platform/linux/xdg/registry_file.h says where): "Windows Registry Editor Version 5.00",
// [HKEY_CURRENT_USER\...] sections, "Name"=dword:0000000a, "Name"="text". Reads see the file as it
// was when the key was opened; every write re-reads the file under an exclusive lock, changes its
// value (or values, for WriteValues) and replaces the file atomically, so two processes writing at
// once lose nothing and a crash leaves the old or the new file whole. Writers wait for the lock in
// turn; a write fails only when the lock's holder keeps it for seconds while no other writer gets
// it. A store that is not a regular file (a folder, a FIFO) is neither waited on nor replaced: it
// reads as empty and every write fails. Every other key, value and line (comments, other hives,
// lines not understood) is kept byte for byte. A file that cannot be parsed is renamed to
// "user.reg.corrupt-<date-time>", reported on stderr, and the store starts empty; it is never
// written over.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::platform {

// Raised by reads of missing or mistyped values and by failed writes. Its text is the one the
// registry object would report, e.g. "Failed to set data for 'ShowFlag'".
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // The three texts every store reports: "Failed to get data for '<name>'" (a missing value),
  // "Invalid data type for '<name>'", "Failed to set data for '<name>'".
  static RegistryError GetFailed(std::string_view name);
  static RegistryError WrongType(std::string_view name);
  static RegistryError SetFailed(std::string_view name);
};

enum class RegistryValueType { kNone, kDword, kString, kOther };

// One value for Registry::WriteValues: a DWORD (booleans as 0 or 1) or a string.
struct RegistryValue {
  std::string name;
  std::variant<std::int32_t, std::string> data;
};

class Registry {
 public:
  // The current user's store; no key is open yet.
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Opens a key below HKEY_CURRENT_USER. Without canCreate a missing key gives false; with it the
  // key is created (and stored) when missing. Returns false, never throws, when the key cannot be
  // opened or created; no key is open afterwards. (Linux: a key exists when its own section or a
  // section of one of its subkeys is in the file.)
  bool OpenKey(std::string_view keyPath, bool canCreate);
  void CloseKey();
  bool HasCurrentKey() const;

  bool ValueExists(std::string_view name) const;
  RegistryValueType GetDataType(std::string_view name) const;

  // Reads of the current key. ReadInteger and ReadBool throw RegistryError when the value is
  // missing ("Failed to get data for '<name>'") or not a DWORD ("Invalid data type for '<name>'");
  // ReadString gives "" for a missing value and throws when the value is not a string. A boolean
  // is any non-zero DWORD. Values of other types in the file (hex:, hex(2): ...) are kept and read
  // as kOther. With no key open every value reads as missing. Value names compare
  // case-insensitively too; "" is the key's default value (@ in the Linux file).
  std::int32_t ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const;
  std::string ReadString(std::string_view name) const;

  // Writes of the current key, each in the store before it returns (on Linux on the disk). Throw
  // RegistryError "Failed to set data for '<name>'" when no key is open or the store refuses the
  // write (on Linux the reason goes to stderr), and for a name or text that the store cannot hold:
  // a NUL anywhere, and on Linux also a line break, which its file format cannot hold.
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);  // stored as DWORD 0 or 1
  void WriteString(std::string_view name, std::string_view value);

  // Opens `keyPath` as OpenKey(keyPath, true) does and writes `values` into it in order, as the
  // writes above one after the other would (a later value of the same name wins), with their
  // checks and their error, which names the first value that cannot be written; a key that
  // cannot be opened or created fails the first value, and no key is open then. An empty list
  // does nothing. The Linux store does it all in one replacement of the file, all or nothing, and
  // checks every value before it writes; the system's registry takes the values one by one and
  // may be left with those before a failing one written.
  void WriteValues(std::string_view keyPath, const std::vector<RegistryValue>& values);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::platform
