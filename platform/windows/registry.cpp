// The key store on Windows: the registry's HKEY_CURRENT_USER itself, through the A functions.
#include "platform/registry.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qm::platform {

namespace {

bool HasNul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

// The path below HKEY_CURRENT_USER as the registry functions take it: relative, so without the
// leading backslash of an absolute path.
std::string RelativeKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  return std::string(path);
}

struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// The value as stored, or nullopt when it is missing (or no key is open).
std::optional<Value> Query(HKEY key, std::string_view name) {
  if (key == nullptr || HasNul(name)) return std::nullopt;
  const std::string n(name);
  Value v;
  DWORD size = 0;
  LONG r = RegQueryValueExA(key, n.c_str(), nullptr, &v.type, nullptr, &size);
  // The value may grow between the two calls: ask again until it fits.
  while (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
    v.data.resize(size);
    DWORD got = size;
    r = RegQueryValueExA(key, n.c_str(), nullptr, &v.type, v.data.empty() ? nullptr : v.data.data(),
                         &got);
    if (r == ERROR_SUCCESS) {
      v.data.resize(got);
      return v;
    }
    size = got;
  }
  return std::nullopt;
}

bool IsDword(const Value& v) {
  return v.type == REG_DWORD && v.data.size() == sizeof(DWORD);
}

}  // namespace

struct Registry::Impl {
  HKEY key = nullptr;

  void Close() {
    if (key != nullptr) RegCloseKey(key);
    key = nullptr;
  }
  ~Impl() { Close(); }

  void Set(std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    if (key == nullptr || HasNul(name)) throw RegistryError::SetFailed(name);
    const std::string n(name);
    if (RegSetValueExA(key, n.c_str(), 0, type, data, size) != ERROR_SUCCESS)
      throw RegistryError::SetFailed(name);
  }
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}

Registry::~Registry() = default;

bool Registry::OpenKey(std::string_view keyPath, bool canCreate) {
  impl_->Close();
  if (HasNul(keyPath)) return false;
  const std::string path = RelativeKeyPath(keyPath);
  HKEY key = nullptr;
  const LONG r =
      canCreate ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (r != ERROR_SUCCESS) return false;
  impl_->key = key;
  return true;
}

void Registry::CloseKey() {
  impl_->Close();
}

bool Registry::HasCurrentKey() const {
  return impl_->key != nullptr;
}

bool Registry::ValueExists(std::string_view name) const {
  return Query(impl_->key, name).has_value();
}

RegistryValueType Registry::GetDataType(std::string_view name) const {
  const std::optional<Value> v = Query(impl_->key, name);
  if (!v) return RegistryValueType::kNone;
  if (IsDword(*v)) return RegistryValueType::kDword;
  if (v->type == REG_SZ) return RegistryValueType::kString;
  return RegistryValueType::kOther;
}

std::int32_t Registry::ReadInteger(std::string_view name) const {
  const std::optional<Value> v = Query(impl_->key, name);
  if (!v) throw RegistryError::GetFailed(name);
  if (!IsDword(*v)) throw RegistryError::WrongType(name);
  DWORD d = 0;
  std::memcpy(&d, v->data.data(), sizeof d);
  return static_cast<std::int32_t>(d);
}

std::string Registry::ReadString(std::string_view name) const {
  const std::optional<Value> v = Query(impl_->key, name);
  if (!v) return {};
  if (v->type != REG_SZ) throw RegistryError::WrongType(name);
  // The text ends at its terminating zero; a value stored without one ends with its data.
  std::string text(v->data.begin(), v->data.end());
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
  const DWORD d = static_cast<DWORD>(value);
  impl_->Set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
}

void Registry::WriteString(std::string_view name, std::string_view value) {
  // REG_SZ holds one zero-terminated text: a NUL inside would cut it short.
  if (HasNul(value)) throw RegistryError::SetFailed(name);
  const std::string data(value);
  impl_->Set(name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
             static_cast<DWORD>(data.size() + 1));
}

void Registry::WriteValues(std::string_view keyPath, const std::vector<RegistryValue>& values) {
  if (values.empty()) return;
  // The registry has no write of several values at once: they go one by one into the key.
  if (!OpenKey(keyPath, true)) throw RegistryError::SetFailed(values.front().name);
  for (const RegistryValue& v : values) {
    if (const std::int32_t* n = std::get_if<std::int32_t>(&v.data))
      WriteInteger(v.name, *n);
    else
      WriteString(v.name, std::get<std::string>(v.data));
  }
}

}  // namespace qm::platform
