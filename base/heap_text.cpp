#include "base/heap_text.h"

#include "interfaces/substitution_result.h"

#include <cstdlib>
#include <cstring>

namespace {

// Blocks of str_append grow in steps of 16 bytes.
size_t round16(size_t size) {
    return (size + 15) / 16 * 16;
}

} // namespace

char* str_dup(const char* text, int n) {
    if (text == nullptr || n == 0) {
        return nullptr;
    }
    // Never read past the text's NUL, even when n is larger than the text.
    const size_t len = n < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(n));
    if (len == 0) {
        return nullptr;
    }
    char* block = static_cast<char*>(calloc(len + 1, 1));
    if (block != nullptr) {
        memcpy(block, text, len);
    }
    return block;
}

void str_free(char** p) {
    if (p != nullptr && *p != nullptr) {
        free(*p);
        *p = nullptr;
    }
}

void str_clear(char** p) {
    str_free(p);
}

void mem_free(void* p) {
    if (p != nullptr) {
        free(p);
    }
}

char* str_append(char** p, const char* text, int n) {
    if (p == nullptr) {
        return nullptr;
    }
    if (text == nullptr || (text[0] == '\0' && n > 0)) {
        return *p;
    }
    const size_t add = n < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(n));
    if (*p == nullptr) {
        char* block = static_cast<char*>(calloc(round16(add + 1), 1));
        if (block != nullptr) {
            memcpy(block, text, add);
            *p = block;
        }
        return *p;
    }
    const size_t len = strlen(*p);
    if (len + add >= round16(len + 1)) {
        char* block = static_cast<char*>(realloc(*p, round16(len + add + 1)));
        if (block == nullptr) {
            return *p;
        }
        *p = block;
    }
    memcpy(*p + len, text, add);
    (*p)[len + add] = '\0';
    return *p;
}

char* heap_text_failure_as_none(const SubstitutionResult& substituted) {
    const std::optional<std::string> text = substituted.textOr(std::nullopt);
    char* copy = nullptr;
    if (text)
        str_append(&copy, text->c_str());
    return copy;
}
