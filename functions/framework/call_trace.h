#pragma once
// The call trace of public functions and the session's call depth around one call: a line
// before (5160) and after (5161) each call while the session's trace mask has all of the bits
// 0x2C, except for "___ErrLog"; the depth rises once per call and falls once. Session's thread.

class CPublicFuncList;
class CPublicFuncVTL;
struct VTL_DB_WD;

// The trace mask bits that switch the call trace on.
inline constexpr int kCallTraceMask = 0x2C;

// When a traced call started (monotonic milliseconds); not taken while the trace is off.
struct CallStart {
    bool taken = false;
    unsigned ticks = 0;
};

// The start of one call through the table: when tracing, the clock in start and the 5160 line
// with the depth before the call; then the depth rises.
void TraceEnter(CPublicFuncList& list, CPublicFuncVTL* function, VTL_DB_WD* context,
                const char* argument, const char* text, CallStart& start);
// The end of the same call: the depth falls (not below 0); when tracing, the 5161 line with the
// depth after the fall, the result and the seconds since start (0 when the trace was switched
// on during the call).
void TraceLeave(CPublicFuncList& list, CPublicFuncVTL* function, VTL_DB_WD* context, int result,
                const CallStart& start);
