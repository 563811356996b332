#pragma once
// Heap texts: NUL-terminated 8-bit texts from the process heap that the receiver owns and frees
// with str_free or mem_free. Only str_dup and str_append allocate; no function here locks.

// New heap text of the first n characters (n < 0: all; a NUL before n ends the copy); null for a
// null text, an empty result or when memory runs out.
char* str_dup(const char* text, int n = -1);
// Frees *p and sets it to null; nothing when p or *p is null.
void str_free(char** p);
// The same for the holders of a heap text that clear it before reuse.
void str_clear(char** p);
// Frees p when it is not null.
void mem_free(void* p);
// Appends the first n characters of text (n < 0: all) to the heap text *p, which must be null or
// a text str_append made (its capacity is its length + 1 rounded up to 16); returns the (possibly
// moved) text. *p is returned unchanged for a null text, for an empty text with n > 0 and when
// memory runs out.
char* str_append(char** p, const char* text, int n = -1);

class SubstitutionResult;
// A new heap text of a substitution's text, an empty one included; null for no text and, as the
// name says, for a failed substitution: for callers where a failure ends as no text does.
char* heap_text_failure_as_none(const SubstitutionResult& substituted);
