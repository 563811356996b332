#pragma once
// Array lists ("ARR"): a list handle over fixed-size elements kept in chained heap blocks (at most
// 32724 bytes of elements each; indexes run on across blocks without a gap). Besides the list_*
// functions the table offers fill_to, previous, insert, swap and the storage sizes; compact and
// shrink have nothing to do, the mode is always 0. No locks.

#include "base/list.h"

// Makes an array list of elements of element_size bytes (1 to 16300, rounded up to 4) in *list:
// 0; -2 for a size out of range; -1 for a null address or when memory runs out.
int array_create(ListHandle** list, int element_size);
