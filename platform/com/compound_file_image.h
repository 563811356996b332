#pragma once
// Compound files (structured storage) as byte images: the class id of the root directory entry,
// read with every offset checked against the image, and the smallest image that carries one (a
// header and one directory sector holding the root entry). Pure functions, any thread.

#include "platform/com/guid.h"

#include <cstddef>
#include <vector>

namespace platform::com {

// The root entry's class id: from the header (signature, byte order, sector size), the first
// directory sector and its entry 0, which must be the root storage. False for anything else.
bool ReadRootClassId(const unsigned char* image, std::size_t size, CLSID& clsid);
// A compound file of 512-byte sectors: the header and one directory sector whose root entry has
// the class id and no children.
std::vector<unsigned char> MinimalCompoundFile(const CLSID& clsid);

} // namespace platform::com
