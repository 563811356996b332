#pragma once
// The plug-in callback block's life: filling a block for a caller's working-data context, and
// releasing it when the plug-in is done with it. The block's layout is
// interfaces/dll_callback_block.h.

#include "interfaces/dll_callback_block.h"

// Fills the block from the template (size, version, callbacks) and gives it a new heap copy of
// the context (one level deeper, reference count 1) that records the block as its callback
// block. A null or untagged context leaves the block without one. 0, or -1 when memory runs out.
int dllcb_init(DllCallbackBlock* block, const void* context);
// A new zeroed block filled by dllcb_init; null when memory runs out.
DllCallbackBlock* dllcb_new(const void* context);
// Releases one reference of the block's context; at none the context is destroyed and the block
// freed (with the owned result node of an evaluation state). The references left; null gives 0.
int dllcb_free(DllCallbackBlock* block);
