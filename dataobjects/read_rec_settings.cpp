#include "dataobjects/read_rec_settings.h"

#include <atomic>
#include <mutex>

namespace dataobjects {
namespace {

constexpr long kDefaultTimeout = 100000;
constexpr long kDefaultBlockSize = 2000;
constexpr long kPacedRows = 10;

// Atomic, as a login on one thread may write them while readers on others read them.
std::atomic<long> g_timeout{kDefaultTimeout};
std::atomic<long> g_blockSize{kDefaultBlockSize};
std::atomic<long> g_threadSleep{0};

std::mutex g_blockStartLock;
SelectionBlockStart g_blockStart; // guarded by g_blockStartLock

} // namespace

void SetSelectionReadSettings(long timeout, long blockSize, long threadSleep) {
    g_timeout.store(timeout);
    // The block size divides the row index when the reader paces itself.
    g_blockSize.store(blockSize < 1 ? kDefaultBlockSize : blockSize);
    g_threadSleep.store(threadSleep);
}

DWORD SelectionReadTimeout() {
    // An unsigned count, so that -1 waits without limit.
    return static_cast<DWORD>(g_timeout.load());
}

long SelectionReadBlockSize() {
    return g_blockSize.load();
}

long SelectionReadThreadSleep() {
    return g_threadSleep.load();
}

bool IsPacedRow(long rowIndex) {
    return rowIndex % SelectionReadBlockSize() < kPacedRows;
}

void SetSelectionBlockStart(SelectionBlockStart call) {
    const std::lock_guard<std::mutex> guard(g_blockStartLock);
    g_blockStart = std::move(call);
}

void AtSelectionBlockStart(long rowIndex) {
    if (rowIndex % SelectionReadBlockSize() != 0)
        return;
    SelectionBlockStart call;
    {
        const std::lock_guard<std::mutex> guard(g_blockStartLock);
        call = g_blockStart;
    }
    // Called outside the lock: it may wait for whatever the test does meanwhile.
    if (call)
        call(rowIndex);
}

} // namespace dataobjects
