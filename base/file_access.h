#pragma once
// Tests a path for existence, readability or writability for the calling process; a "\" in
// the path counts as "/". Any thread.

// 0 when the test passes, else -1 (errno set): mode 0 the path exists, 1 it is readable, 2 it
// is writable, 3 readable and writable. Another mode or a null path gives -1.
int f_access(const char* path, int mode);
