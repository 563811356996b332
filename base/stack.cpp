#include "base/stack.h"

#include "base/text_compare.h"

#include <cstdlib>
#include <cstring>

// One pushed string; its data and a NUL follow the node in the same heap block.
struct StackNode {
    StackNode* above;
    StackNode* below;
    int size;
};

namespace {

bool Valid(const StackHeader* stack) {
    return stack && std::memcmp(stack->tag, "STCK", 4) == 0;
}

unsigned char* Data(StackNode* node) {
    return reinterpret_cast<unsigned char*>(node + 1);
}

} // namespace

StackHeader* stack_new() {
    auto* stack = static_cast<StackHeader*>(std::malloc(sizeof(StackHeader)));
    stack_init(stack);
    return stack;
}

void stack_init(StackHeader* stack) {
    if (!stack)
        return;
    std::memcpy(stack->tag, "STCK", 4);
    stack->bottom = nullptr;
    stack->top = nullptr;
}

int stack_push(StackHeader* stack, const void* data, int n) {
    if (!Valid(stack))
        return -2;
    if (!data)
        return -3;
    const std::size_t size =
        n < 0 ? std::strlen(static_cast<const char*>(data)) : static_cast<std::size_t>(n);
    if (size > 0x7FFFFFF0u)
        return -1;
    auto* node = static_cast<StackNode*>(std::malloc(sizeof(StackNode) + size + 1));
    if (!node)
        return -1;
    node->above = nullptr;
    node->below = stack->top;
    node->size = static_cast<int>(size);
    std::memcpy(Data(node), data, size);
    Data(node)[size] = '\0';
    if (stack->top)
        stack->top->above = node;
    else
        stack->bottom = node;
    stack->top = node;
    return 0;
}

int stack_pop(StackHeader* stack) {
    if (!Valid(stack))
        return -2;
    StackNode* node = stack->top;
    if (!node)
        return -4;
    stack->top = node->below;
    if (stack->top)
        stack->top->above = nullptr;
    else
        stack->bottom = nullptr;
    std::free(node);
    return 0;
}

void* stack_top(StackHeader* stack) {
    return Valid(stack) && stack->top ? Data(stack->top) : nullptr;
}

int stack_contains(StackHeader* stack, const void* data) {
    if (!Valid(stack))
        return -2;
    if (!data)
        return -3;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (StackNode* node = stack->bottom; node; node = node->above) {
        // Byte by byte, so that a shorter text is not read past its NUL.
        int i = 0;
        while (i < node->size && Data(node)[i] == bytes[i])
            ++i;
        if (i == node->size)
            return 1;
    }
    return 0;
}

int stack_contains_nocase(StackHeader* stack, const char* text, int n) {
    if (!Valid(stack))
        return -2;
    if (!text)
        return -3;
    const int size = n < 0 ? static_cast<int>(std::strlen(text)) : n;
    for (StackNode* node = stack->bottom; node; node = node->above) {
        if (node->size == size &&
            pathnicmp(reinterpret_cast<const char*>(Data(node)), text, size) == 0)
            return 1;
    }
    return 0;
}

int stack_foreach(StackHeader* stack, StackCallback callback, void* user) {
    if (!Valid(stack))
        return -2;
    if (!callback)
        return -3;
    for (StackNode* node = stack->top; node; node = node->below) {
        if (const int result = callback(Data(node), node->size, user))
            return result;
    }
    return 0;
}

int stack_clear(StackHeader* stack) {
    if (!Valid(stack))
        return -2;
    while (stack_pop(stack) == 0) {
    }
    return 0;
}

int stack_delete(StackHeader* stack) {
    if (stack_clear(stack) != 0)
        return -2;
    std::memset(stack->tag, 0, 4);
    std::free(stack);
    return 0;
}
