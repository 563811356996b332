#include "platform/os/tooltip_store.h"

#include <map>

namespace platform::os {

namespace {

std::map<int, std::string>& ThreadToolTips() {
    thread_local std::map<int, std::string> toolTips;
    return toolTips;
}

} // namespace

std::optional<std::string> FindThreadToolTip(int id) {
    const auto& toolTips = ThreadToolTips();
    const auto found = toolTips.find(id);
    if (found == toolTips.end())
        return std::nullopt;
    return found->second;
}

void AddThreadToolTip(int id, const std::string& text) {
    ThreadToolTips().emplace(id, text);
}

} // namespace platform::os
