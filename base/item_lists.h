#pragma once
// Items of a statement's IN (...) list cut into lists short enough for any server: an Oracle
// server refuses a list of more than 1,000 items. Plain functions; any thread.

#include <cstddef>
#include <vector>

namespace base {

// The most items one list of a statement carries.
constexpr std::size_t kMaxListItems = 1000;

// The items (texts of one string type) joined by "," in lists of at most `per` items each
// (per > 0), in their order; none for no items.
template <class Items>
std::vector<typename Items::value_type> ListsOf(const Items& items,
                                                std::size_t per = kMaxListItems) {
    using Text = typename Items::value_type;
    std::vector<Text> lists;
    std::size_t inList = per;
    for (const Text& item : items) {
        if (inList == per) {
            lists.emplace_back();
            inList = 0;
        }
        if (inList++ > 0)
            lists.back() += ',';
        lists.back() += item;
    }
    return lists;
}

} // namespace base
