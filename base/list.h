#pragma once
// The generic list handle ("LIST"): a heap record whose operation table ("List") belongs to an
// implementation (arr_list.h, bag_list.h). The list_* functions take the address of the caller's
// handle variable and refuse a null or untagged handle, or one without a table, with their
// failure result. No locks: a list is used by one thread at a time, or under its owner's lock.

#include "base/bag.h"

struct ListOps;

struct ListHandle {
    char tag[4];               // "LIST"
    const ListOps* operations; // null until an implementation fills it in
    void* data;                // the implementation's data
};

// A walk over a list, started by list_first.
struct ListIter {
    ListHandle** handle; // null when list_first refused the handle
    int index;           // array lists: the element's index, -1 before the first
    BagCursor cursor;    // record-buffer lists: the record cursor
};

// 0 when key and element match.
using ListCompare = int (*)(const void* key, const void* element, void* user);
// The storage an element holds besides itself, in bytes.
using ListElementStorage = long (*)(const void* element);

// The operations of an implementation, called with a valid handle or iteration. Operations an
// implementation does not support return -1 (or 0 and null where stated in its header).
struct ListOps {
    char tag[4]; // "List"
    int (*destroy)(ListHandle* list);
    int (*reset)(ListHandle* list);
    int (*compact)(ListHandle* list);
    int (*shrink)(ListHandle* list);
    int (*count)(ListHandle* list);
    // length: the element's byte count where elements vary in size (< 0: a text).
    int (*append)(ListHandle* list, const void* element, int length);
    int (*fill_to)(ListHandle* list, int index, const void* element);
    void* (*get)(ListHandle* list, int index);
    void (*first)(ListIter* iter);
    void* (*next)(ListIter* iter);
    void* (*previous)(ListIter* iter);
    void* (*current)(ListIter* iter);
    int (*element_size)(ListIter* iter);
    int (*insert)(ListIter* iter, const void* element, int length);
    int (*remove)(ListIter* iter);
    int (*swap)(ListIter* a, ListIter* b);
    int (*set_mode)(ListHandle* list, int mode);
    int (*get_mode)(ListHandle* list);
    const char* (*type_tag)();
    int (*find)(ListHandle* list, const void* key, void* user, ListCompare compare);
    long (*storage_size)(ListHandle* list);
    long (*storage_size_with)(ListHandle* list, ListElementStorage amount);
};

// A handle with its tag and no table or data; null when memory runs out.
ListHandle* list_new();
// Destroys the data, frees the handle and nulls *list; the destroy result, or -1 when invalid.
int list_delete(ListHandle** list);
// Number of elements, or -1.
int list_count(ListHandle** list);
// Copies one element (length as for ListOps::append); 0, or -1 (invalid, null element, memory).
int list_append(ListHandle** list, const void* element, int length = -1);
// The element at index (from 0), or null.
void* list_get(ListHandle** list, int index);
// The index of the first element that compare matches with key. No match, a null key or compare
// and an invalid handle all give 0, as does a match on the first element.
int list_find(ListHandle** list, const void* key, void* user, ListCompare compare);
// Sets iter before the first element; 0, or -1 (iter->handle then null) for an invalid handle.
int list_first(ListIter* iter, ListHandle** list);
// The next element, or null at the end or for an invalid iteration.
void* list_next(ListIter* iter);
// Removes the current element; the next list_next gives the one after it. 0, or -1.
int list_remove(ListIter* iter);
