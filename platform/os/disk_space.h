#pragma once
// The free space of a volume as an unprivileged caller may use it. Any thread.

#include <cstdint>

namespace platform::os {

// The bytes free for unprivileged users on the volume holding path (blocks available times the
// fragment size); false with errno set when the volume cannot be queried.
bool GetFreeBytesForCaller(const char* path, std::uint64_t& bytes);

} // namespace platform::os
