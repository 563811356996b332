#pragma once
// Clean-up functions that run once, in the order of registration, when the process exits (or the
// module is unloaded). The table of 128 places is guarded by its own mutex; any thread may
// register, also from a running clean-up function.

// 0 when the function is registered now or already was; -1 for a null function (or when the
// runner cannot be handed to the runtime library); 128 when all 128 places are taken.
int atexit_register(void (*function)());
