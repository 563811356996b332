#pragma once
// Stacks ("STCK") of byte strings: each push copies the data and adds a NUL behind it. Every
// function checks the tag and refuses anything else without touching it: -2 not a stack, -3 null
// data or callback. No locks: one thread at a time, or under the owner's lock.

struct StackNode;

struct StackHeader {
    char tag[4]; // "STCK"
    StackNode* bottom;
    StackNode* top;
};

// Called with a node's data, its size and the user value; non-zero stops the walk.
using StackCallback = int (*)(const void* data, int size, void* user);

// An empty stack on the heap (free it with stack_delete); null when memory runs out.
StackHeader* stack_new();
// Makes an empty stack in the caller's header.
void stack_init(StackHeader* stack);
// Pushes n bytes of data (n < 0: data is a text, its length is used); 0, -1 out of memory, -2, -3.
int stack_push(StackHeader* stack, const void* data, int n);
// 0; -2; -4 when the stack is empty.
int stack_pop(StackHeader* stack);
// The top node's data; null when empty or not a stack.
void* stack_top(StackHeader* stack);
// 1 when a node's bytes equal the start of data (a node holding a prefix of data matches), else
// 0; -2, -3. The comparison stops at the first differing byte.
int stack_contains(StackHeader* stack, const void* data);
// 1 when a node of exactly n bytes (n < 0: the text's length) equals text ignoring case with "/"
// equal to "\", else 0; -2, -3.
int stack_contains_nocase(StackHeader* stack, const char* text, int n);
// Calls back from the top node down; the first non-zero result, else 0; -2, -3.
int stack_foreach(StackHeader* stack, StackCallback callback, void* user);
// Pops every node; 0 or -2.
int stack_clear(StackHeader* stack);
// Clears the stack and frees its header (one made by stack_new); 0 or -2.
int stack_delete(StackHeader* stack);
