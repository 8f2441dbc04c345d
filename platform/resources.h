// Named resources embedded in the executable at build time.
//
// Each program links its own set (cmake/QuillmoorResources.cmake), so a program carries only the
// resources it needs. Look-up works as the system's resource functions do: by name and type,
// names and types comparing case-insensitively.
//
// Windows: the executable's own resources (a resource script compiled by windres), found with
// FindResourceExA and read with LoadResource/LockResource/SizeofResource. Linux: a table of the
// bytes linked in by the assembler, generated with the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The system's header on Windows makes FindResource a macro for its FindResourceA. In a file that
// includes that header first, the look-up below keeps its own name; in one that includes it
// after, calls spelt FindResource reach the look-up through the overload at the end (there the
// system's function is ::FindResourceA).
#ifdef FindResource
#undef FindResource
#endif

namespace qm::platform {

struct Resource {
  std::string_view type;   // "JPG", "BMP", "MID", ...
  std::string_view name;   // "IMAGE1", "FLAGS", ...
  std::uint16_t language;  // 1033
  std::span<const std::byte> bytes;
};

// Every resource with a named type that this program carries (its icons and version information
// are none of them), each once; the views stay valid for the whole run.
std::span<const Resource> ResourceTable();

// The resource of that name and type, or null.
const Resource* FindResource(std::string_view name, std::string_view type);

#ifdef _WIN32
inline const Resource* FindResourceA(std::string_view name, std::string_view type) {
  return FindResource(name, type);
}
#endif

}  // namespace qm::platform
