#include "base/comma_list.h"

std::vector<std::string> splitcommalist(const char* list) {
    std::vector<std::string> items;
    const std::string text = list ? list : "";
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos;
         start = comma + 1, comma = text.find(',', start)) {
        std::string item = text.substr(start, comma - start);
        if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'')
            item = item.substr(1, item.size() - 2);
        items.push_back(std::move(item));
    }
    items.push_back(text.substr(start));
    return items;
}
