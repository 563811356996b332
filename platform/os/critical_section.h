#pragma once
// In-process critical sections in the Windows shape: recursive mutexes that the owning thread may
// enter again (and must leave as often). The caller owns the storage; initialise before use and
// delete after the last use.

#include "platform/com/win_types.h"

#include <pthread.h>

struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
// TRUE when the calling thread now holds the section (taken at once or already held).
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
