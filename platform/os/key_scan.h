#pragma once
// The virtual key and shift state that type a character, for a fixed US keyboard layout (the one
// layout this system knows). Pure function; any thread.

#include "platform/com/win_types.h"

// Low byte: the virtual-key code; high byte: the shift state (1 SHIFT, 2 CTRL, 4 ALT). -1 for a
// character no key of the layout types (control characters other than backspace, tab, return,
// line feed and escape; every byte above 127).
SHORT VkKeyScanA(char ch);
