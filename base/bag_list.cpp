#include "base/bag_list.h"

namespace {

BagBuffer* Buffer(ListHandle* list) {
    return static_cast<BagBuffer*>(list->data);
}

// The iteration's cursor on the list's buffer as it is now (appends may have moved it).
BagCursor* Cursor(ListIter* iter) {
    iter->cursor.buffer = Buffer(*iter->handle);
    return &iter->cursor;
}

int Destroy(ListHandle* list) {
    bag_free(Buffer(list));
    list->data = nullptr;
    return 0;
}

int Reset(ListHandle* list) {
    return bag_clear(Buffer(list));
}

int Compact(ListHandle* list) {
    return bag_compact(Buffer(list));
}

int Shrink(ListHandle* list) {
    if (bag_capacity(Buffer(list)) < 0)
        return -1;
    list->data = bag_shrink(Buffer(list));
    return 0;
}

int Count(ListHandle* list) {
    return bag_count(Buffer(list));
}

int Append(ListHandle* list, const void* element, int length) {
    if (!Buffer(list))
        return -1;
    // A buffer that cannot grow is gone: the list is then empty of storage.
    list->data = bag_add(Buffer(list), element, length);
    return list->data ? 0 : -1;
}

int Unsupported(ListHandle*, int, const void*) {
    return -1;
}

void* Get(ListHandle* list, int index) {
    if (index < 0)
        return nullptr;
    BagCursor cursor;
    bag_cursor(&cursor, Buffer(list), nullptr);
    void* data = bag_next(&cursor);
    for (int i = 0; data && i < index; ++i)
        data = bag_next(&cursor);
    return data;
}

void First(ListIter* iter) {
    bag_cursor(&iter->cursor, Buffer(*iter->handle), nullptr);
}

void* Next(ListIter* iter) {
    return bag_next(Cursor(iter));
}

void* Previous(ListIter*) {
    return nullptr;
}

void* Current(ListIter* iter) {
    return bag_current(Cursor(iter));
}

int CurrentSize(ListIter* iter) {
    return bag_current_len(Cursor(iter));
}

int Insert(ListIter*, const void*, int) {
    return -1;
}

int Remove(ListIter* iter) {
    return bag_delete_current(Cursor(iter));
}

int Swap(ListIter*, ListIter*) {
    return -1;
}

int SetMode(ListHandle* list, int mode) {
    return bag_mode(Buffer(list), mode);
}

int GetMode(ListHandle* list) {
    return bag_mode(Buffer(list), -1);
}

const char* TypeTag() {
    return "BAG";
}

int Find(ListHandle* list, const void* key, void* user, ListCompare compare) {
    if (!key || !compare)
        return 0;
    BagCursor cursor;
    bag_cursor(&cursor, Buffer(list), nullptr);
    int index = 0;
    for (void* data = bag_next(&cursor); data; data = bag_next(&cursor), ++index) {
        if (compare(key, data, user) == 0)
            return index;
    }
    return 0;
}

long StorageSize(ListHandle* list) {
    return bag_capacity(Buffer(list));
}

long StorageSizeWith(ListHandle* list, ListElementStorage amount) {
    long bytes = StorageSize(list);
    BagCursor cursor;
    bag_cursor(&cursor, Buffer(list), nullptr);
    for (void* data = bag_next(&cursor); amount && data; data = bag_next(&cursor))
        bytes += amount(data);
    return bytes;
}

} // namespace

const ListOps BagListOps = {
    {'L', 'i', 's', 't'},
    Destroy,
    Reset,
    Compact,
    Shrink,
    Count,
    Append,
    Unsupported,
    Get,
    First,
    Next,
    Previous,
    Current,
    CurrentSize,
    Insert,
    Remove,
    Swap,
    SetMode,
    GetMode,
    TypeTag,
    Find,
    StorageSize,
    StorageSizeWith,
};

int baglist_create(ListHandle** list) {
    if (!list)
        return -1;
    BagBuffer* buffer = bag_new(64);
    ListHandle* handle = buffer ? list_new() : nullptr;
    if (!handle) {
        bag_free(buffer);
        return -1;
    }
    handle->operations = &BagListOps;
    handle->data = buffer;
    *list = handle;
    return 0;
}
