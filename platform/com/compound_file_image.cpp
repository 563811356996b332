#include "platform/com/compound_file_image.h"

#include <cstdint>
#include <cstring>

namespace platform::com {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
// Header fields.
constexpr std::size_t kMinorVersion = 0x18;
constexpr std::size_t kMajorVersion = 0x1A;
constexpr std::size_t kByteOrder = 0x1C;
constexpr std::size_t kSectorShift = 0x1E;
constexpr std::size_t kMiniSectorShift = 0x20;
constexpr std::size_t kFirstDirectorySector = 0x30;
constexpr std::size_t kMiniStreamCutoff = 0x38;
constexpr std::size_t kFirstMiniFatSector = 0x3C;
constexpr std::size_t kFirstDifatSector = 0x44;
constexpr std::size_t kDifat = 0x4C;
constexpr std::size_t kDifatEntries = 109;
// Directory entry fields.
constexpr std::size_t kNameLength = 0x40;
constexpr std::size_t kObjectType = 0x42;
constexpr std::size_t kColor = 0x43;
constexpr std::size_t kLeftSibling = 0x44;
constexpr std::size_t kRightSibling = 0x48;
constexpr std::size_t kChild = 0x4C;
constexpr std::size_t kClassId = 0x50;
constexpr std::size_t kStartSector = 0x74;
// Values.
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr unsigned char kRootStorage = 5;
constexpr unsigned char kBlack = 1;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

std::uint16_t Read16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t Read32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
void Write16(unsigned char* at, std::uint16_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}
void Write32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

bool ReadRootClassId(const unsigned char* image, std::size_t size, CLSID& clsid) {
    if (image == nullptr || size < kHeaderSize || std::memcmp(image, kSignature, 8) != 0 ||
        Read16(image + kByteOrder) != kByteOrderMark)
        return false;
    const std::uint16_t shift = Read16(image + kSectorShift);
    if (shift != 9 && shift != 12)
        return false;
    const std::uint32_t sector = Read32(image + kFirstDirectorySector);
    if (sector > kLastRegularSector)
        return false;
    // Sector n follows the header, which takes the place of one sector.
    const std::uint64_t entry = (static_cast<std::uint64_t>(sector) + 1) << shift;
    if (entry > size || size - entry < kEntrySize)
        return false;
    const unsigned char* root = image + entry;
    if (root[kObjectType] != kRootStorage)
        return false;
    const unsigned char* id = root + kClassId;
    clsid.Data1 = Read32(id);
    clsid.Data2 = Read16(id + 4);
    clsid.Data3 = Read16(id + 6);
    std::memcpy(clsid.Data4, id + 8, 8);
    return true;
}

std::vector<unsigned char> MinimalCompoundFile(const CLSID& clsid) {
    std::vector<unsigned char> image(kHeaderSize + 512, 0);
    unsigned char* header = image.data();
    std::memcpy(header, kSignature, 8);
    Write16(header + kMinorVersion, 0x003E);
    Write16(header + kMajorVersion, 3);
    Write16(header + kByteOrder, kByteOrderMark);
    Write16(header + kSectorShift, 9);
    Write16(header + kMiniSectorShift, 6);
    Write32(header + kFirstDirectorySector, 0);
    Write32(header + kMiniStreamCutoff, 0x1000);
    Write32(header + kFirstMiniFatSector, kEndOfChain);
    Write32(header + kFirstDifatSector, kEndOfChain);
    for (std::size_t i = 0; i < kDifatEntries; ++i)
        Write32(header + kDifat + 4 * i, kNoStream);

    // Entry 0 is the root; the sector's three other entries are unused.
    for (std::size_t i = 0; i < 4; ++i) {
        unsigned char* entry = image.data() + kHeaderSize + kEntrySize * i;
        Write32(entry + kLeftSibling, kNoStream);
        Write32(entry + kRightSibling, kNoStream);
        Write32(entry + kChild, kNoStream);
    }
    unsigned char* root = image.data() + kHeaderSize;
    const char16_t kRootName[] = u"Root Entry";
    for (std::size_t i = 0; kRootName[i] != 0; ++i)
        Write16(root + 2 * i, static_cast<std::uint16_t>(kRootName[i]));
    Write16(root + kNameLength, static_cast<std::uint16_t>(sizeof kRootName));
    root[kObjectType] = kRootStorage;
    root[kColor] = kBlack;
    unsigned char* id = root + kClassId;
    Write32(id, clsid.Data1);
    Write16(id + 4, clsid.Data2);
    Write16(id + 6, clsid.Data3);
    std::memcpy(id + 8, clsid.Data4, 8);
    Write32(root + kStartSector, kEndOfChain);
    return image;
}

} // namespace platform::com
