#include "base/arr_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxElementSize = 16300;
constexpr int kMaxBlockBytes = 32724;
constexpr int kFirstCapacity = 4;
constexpr int kGrowth = 16;

// One heap block: this header, then capacity element places.
struct ArrBlock {
    ArrBlock* next;
    int elementSize; // rounded up to 4
    int capacity;
    int used;
    int maxCapacity; // kMaxBlockBytes / elementSize
    int firstIndex;  // index of the block's first element in the whole array
};

unsigned char* Place(ArrBlock* block, int i) {
    return reinterpret_cast<unsigned char*>(block) + sizeof(ArrBlock) +
           static_cast<std::size_t>(i) * block->elementSize;
}

std::size_t BlockBytes(int elementSize, int capacity) {
    return sizeof(ArrBlock) + static_cast<std::size_t>(elementSize) * capacity;
}

// A block of the first capacity; a block may never hold more than its maximum, so very large
// elements start with fewer places.
ArrBlock* NewBlock(int elementSize, int maxCapacity, int firstIndex) {
    const int capacity = std::min(kFirstCapacity, maxCapacity);
    auto* block = static_cast<ArrBlock*>(std::calloc(1, BlockBytes(elementSize, capacity)));
    if (block)
        *block = {nullptr, elementSize, capacity, 0, maxCapacity, firstIndex};
    return block;
}

ArrBlock* First(ListHandle* list) {
    return static_cast<ArrBlock*>(list->data);
}

int ElementSize(ListHandle* list) {
    return First(list)->elementSize;
}

void* At(ListHandle* list, int index) {
    if (index < 0)
        return nullptr;
    for (ArrBlock* block = First(list); block; block = block->next) {
        if (index < block->firstIndex + block->used)
            return index >= block->firstIndex ? Place(block, index - block->firstIndex) : nullptr;
    }
    return nullptr;
}

int Count(ListHandle* list) {
    int count = 0;
    for (ArrBlock* block = First(list); block; block = block->next)
        count += block->used;
    return count;
}

int Destroy(ListHandle* list) {
    for (ArrBlock* block = First(list); block;) {
        ArrBlock* next = block->next;
        std::free(block);
        block = next;
    }
    list->data = nullptr;
    return 0;
}

int Reset(ListHandle* list) {
    for (ArrBlock* block = First(list); block; block = block->next) {
        std::memset(Place(block, 0), 0,
                    BlockBytes(block->elementSize, block->capacity) - sizeof(ArrBlock));
        block->used = 0;
    }
    return 0;
}

int Nothing(ListHandle*) {
    return 0;
}

int Append(ListHandle* list, const void* element, int) {
    auto** link = reinterpret_cast<ArrBlock**>(&list->data);
    while ((*link)->used >= (*link)->maxCapacity && (*link)->next)
        link = &(*link)->next;
    ArrBlock* block = *link;
    if (block->used == block->capacity) {
        if (block->capacity < block->maxCapacity) {
            const int capacity = std::min(block->used + kGrowth, block->maxCapacity);
            auto* grown = static_cast<ArrBlock*>(
                std::realloc(block, BlockBytes(block->elementSize, capacity)));
            if (!grown)
                return -1;
            grown->capacity = capacity;
            *link = block = grown;
        } else {
            ArrBlock* next = NewBlock(block->elementSize, block->maxCapacity,
                                      block->firstIndex + block->maxCapacity);
            if (!next)
                return -1;
            block->next = next;
            block = next;
        }
    }
    std::memcpy(Place(block, block->used), element, static_cast<std::size_t>(block->elementSize));
    ++block->used;
    return 0;
}

int FillTo(ListHandle* list, int index, const void* element) {
    if (index < 0 || !element || At(list, index))
        return -1;
    while (!At(list, index)) {
        if (Append(list, element, 0) != 0)
            return -1;
    }
    return 0;
}

void* Get(ListHandle* list, int index) {
    return At(list, index);
}

ListHandle* Handle(ListIter* iter) {
    return *iter->handle;
}

void First(ListIter* iter) {
    iter->index = -1;
}

void* Next(ListIter* iter) {
    const int count = Count(Handle(iter));
    iter->index = std::min(iter->index + 1, count);
    return At(Handle(iter), iter->index);
}

void* Previous(ListIter* iter) {
    const int count = Count(Handle(iter));
    // From a fresh (or finished) walk to the last element; from the first to before it.
    iter->index = iter->index < 0 || iter->index >= count ? count - 1 : iter->index - 1;
    return At(Handle(iter), iter->index);
}

void* Current(ListIter* iter) {
    return At(Handle(iter), iter->index);
}

int CurrentSize(ListIter* iter) {
    return ElementSize(Handle(iter));
}

int Insert(ListIter* iter, const void* element, int) {
    ListHandle* list = Handle(iter);
    if (!element)
        return -1;
    const int size = ElementSize(list);
    const std::vector<unsigned char> copy(static_cast<const unsigned char*>(element),
                                          static_cast<const unsigned char*>(element) + size);
    const int count = Count(list);
    const int position = std::clamp(iter->index, 0, count);
    if (Append(list, copy.data(), 0) != 0)
        return -1;
    for (int i = count; i > position; --i)
        std::memcpy(At(list, i), At(list, i - 1), static_cast<std::size_t>(size));
    std::memcpy(At(list, position), copy.data(), static_cast<std::size_t>(size));
    iter->index = position;
    return 0;
}

int Remove(ListIter* iter) {
    ListHandle* list = Handle(iter);
    const int count = Count(list);
    const int index = iter->index;
    if (index < 0 || index >= count)
        return -1;
    const auto size = static_cast<std::size_t>(ElementSize(list));
    for (int i = index; i + 1 < count; ++i)
        std::memcpy(At(list, i), At(list, i + 1), size);
    // The block of the last element gives one up; an emptied block other than the first goes,
    // with the (empty) blocks behind it.
    ArrBlock** link = reinterpret_cast<ArrBlock**>(&list->data);
    while (count - 1 >= (*link)->firstIndex + (*link)->used)
        link = &(*link)->next;
    ArrBlock* block = *link;
    --block->used;
    if (!block->used && block != First(list)) {
        *link = nullptr;
        while (block) {
            ArrBlock* next = block->next;
            std::free(block);
            block = next;
        }
    }
    iter->index = index - 1;
    return 0;
}

int Swap(ListIter* a, ListIter* b) {
    if (!a || !b || !a->handle || !b->handle || !*a->handle || !*b->handle ||
        (*a->handle)->operations != (*b->handle)->operations)
        return -1;
    void* first = Current(a);
    void* second = Current(b);
    const int size = ElementSize(Handle(a));
    if (!first || !second || size != ElementSize(Handle(b)))
        return -1;
    std::vector<unsigned char> copy(static_cast<unsigned char*>(first),
                                    static_cast<unsigned char*>(first) + size);
    std::memmove(first, second, static_cast<std::size_t>(size));
    std::memcpy(second, copy.data(), static_cast<std::size_t>(size));
    return 0;
}

int SetMode(ListHandle*, int) {
    return 0;
}

const char* TypeTag() {
    return "ARR";
}

int Find(ListHandle* list, const void* key, void* user, ListCompare compare) {
    if (!key || !compare)
        return 0;
    for (ArrBlock* block = First(list); block; block = block->next) {
        for (int i = 0; i < block->used; ++i) {
            if (compare(key, Place(block, i), user) == 0)
                return block->firstIndex + i;
        }
    }
    return 0;
}

long StorageSize(ListHandle* list) {
    long bytes = 0;
    for (ArrBlock* block = First(list); block; block = block->next)
        bytes += static_cast<long>(BlockBytes(block->elementSize, block->capacity));
    return bytes;
}

long StorageSizeWith(ListHandle* list, ListElementStorage amount) {
    long bytes = StorageSize(list);
    for (ArrBlock* block = First(list); amount && block; block = block->next) {
        for (int i = 0; i < block->used; ++i)
            bytes += amount(Place(block, i));
    }
    return bytes;
}

constexpr ListOps kArrListOps = {
    {'L', 'i', 's', 't'},
    Destroy,
    Reset,
    Nothing,
    Nothing,
    Count,
    Append,
    FillTo,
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
    Nothing,
    TypeTag,
    Find,
    StorageSize,
    StorageSizeWith,
};

} // namespace

int array_create(ListHandle** list, int element_size) {
    if (!list)
        return -1;
    if (element_size < 1 || element_size > kMaxElementSize)
        return -2;
    const int size = (element_size + 3) & ~3;
    ArrBlock* block = NewBlock(size, kMaxBlockBytes / size, 0);
    ListHandle* handle = block ? list_new() : nullptr;
    if (!handle) {
        std::free(block);
        return -1;
    }
    handle->operations = &kArrListOps;
    handle->data = block;
    *list = handle;
    return 0;
}
