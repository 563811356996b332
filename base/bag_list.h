#pragma once
// Record-buffer lists ("BAG"): a list handle whose elements are variable-length records in one
// packed record buffer (bag.h). Appends copy data of a given length (< 0: a text with its NUL);
// removing marks the record free. fill_to, insert and swap return -1, previous gives null. No
// locks.

#include "base/list.h"

// The operation table of record-buffer lists; a list kind built on them copies it and replaces
// what differs.
extern const ListOps BagListOps;

// Makes a record-buffer list with a 64-byte buffer in text mode in *list: 0, or -1 for a null
// address or when memory runs out.
int baglist_create(ListHandle** list);
