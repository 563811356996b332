#include "platform/os/text_buffer.h"

#include <cstring>

namespace platform::os {

int CopyTextToBuffer(std::string_view text, char* data, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (data == nullptr || size < needed)
        return 0;
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    return needed;
}

} // namespace platform::os
