#pragma once
// A file's bytes mapped into memory and changed in place, with no system call per change.
//
// Another program may cut the file at any moment; a store past the new end then raises SIGBUS.
// Store catches that signal for its own stores only and reports the store as failed: the
// caller writes through a descriptor instead. Any other SIGBUS goes where it went before.
#include <cstddef>

namespace MappedBytes {

// The first `size` bytes of the open file fd, shared with the file; nullptr when it cannot be mapped.
char* Map(int fd, size_t size);
void Unmap(char* bytes, size_t size);
// Copies count bytes to `to` in a mapping; false when the file no longer has them (cut meanwhile).
bool Store(char* to, const char* bytes, size_t count);

}  // namespace MappedBytes
