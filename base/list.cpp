#include "base/list.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Valid(ListHandle** list) {
    return list && *list && std::memcmp((*list)->tag, "LIST", 4) == 0 && (*list)->operations &&
           std::memcmp((*list)->operations->tag, "List", 4) == 0;
}

bool Valid(ListIter* iter) {
    return iter && Valid(iter->handle);
}

} // namespace

ListHandle* list_new() {
    auto* list = static_cast<ListHandle*>(std::calloc(1, sizeof(ListHandle)));
    if (list)
        std::memcpy(list->tag, "LIST", 4);
    return list;
}

int list_delete(ListHandle** list) {
    if (!Valid(list))
        return -1;
    ListHandle* handle = *list;
    const int result = handle->operations->destroy(handle);
    std::memset(handle->tag, 0, 4);
    std::free(handle);
    *list = nullptr;
    return result;
}

int list_count(ListHandle** list) {
    return Valid(list) ? (*list)->operations->count(*list) : -1;
}

int list_append(ListHandle** list, const void* element, int length) {
    if (!Valid(list) || !element)
        return -1;
    return (*list)->operations->append(*list, element, length);
}

void* list_get(ListHandle** list, int index) {
    return Valid(list) ? (*list)->operations->get(*list, index) : nullptr;
}

int list_find(ListHandle** list, const void* key, void* user, ListCompare compare) {
    if (!Valid(list) || !key || !compare)
        return 0;
    return (*list)->operations->find(*list, key, user, compare);
}

int list_first(ListIter* iter, ListHandle** list) {
    if (!iter)
        return -1;
    if (!Valid(list)) {
        iter->handle = nullptr;
        return -1;
    }
    iter->handle = list;
    (*list)->operations->first(iter);
    return 0;
}

void* list_next(ListIter* iter) {
    return Valid(iter) ? (*iter->handle)->operations->next(iter) : nullptr;
}

int list_remove(ListIter* iter) {
    return Valid(iter) ? (*iter->handle)->operations->remove(iter) : -1;
}
