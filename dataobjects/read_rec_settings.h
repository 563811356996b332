#pragma once
// The process-wide settings of the selection readers: how long a wait for the reader may last,
// how many rows make a block, and the reader's pause at the start of each block. One value each
// for the whole process; the last login's values hold for every session. Any thread, no lock;
// the call at the start of a block that tests set is guarded by a lock of its own.

#include "platform/com/win_types.h"

#include <functional>

namespace dataobjects {

// Rows a reader reads beyond a wanted position before it wakes the waiter.
constexpr long kSelectionLookAhead = 200;

// Takes the three values as a login reads them from its environment: a time-out in
// milliseconds (-1: no limit), a block size in rows (below 1: the default of 2000) and a
// pause in milliseconds (0 or less: none).
void SetSelectionReadSettings(long timeout, long blockSize, long threadSleep);

// The wait limit as the waits take it (-1 reads INFINITE); 100000 until a login sets it.
DWORD SelectionReadTimeout();
// Rows read before DoUpdate returns, and the reader's pacing period; always at least 1.
long SelectionReadBlockSize();
// The pause before each of the first ten rows of a block; 0 or less: none.
long SelectionReadThreadSleep();
// Whether a pausing reader sleeps before the row of that index (from 0): the first ten rows of
// every block.
bool IsPacedRow(long rowIndex);

// What every reader calls on its own thread before the first row of each block (the row indexes
// 0, the block size, twice the block size, ...), with the row's index: the place where tests put
// what other connections or processes do between a reader's blocks. None until one is set; an
// empty function sets none.
using SelectionBlockStart = std::function<void(long rowIndex)>;
void SetSelectionBlockStart(SelectionBlockStart call);
// Calls it when the row of that index begins a block.
void AtSelectionBlockStart(long rowIndex);

} // namespace dataobjects
