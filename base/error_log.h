#pragma once
// The error log "errlog.err" and the database error log "dw_error.err", both appended to in the
// current directory, one line per call (the control characters of the values formatted into it
// written as escapes, base/log_text.h), and their shared helpers. Any thread: errplog runs whole
// under one process-wide mutex; every line is one append write. The logs never fail a caller.

#include <cstdarg>
#include <ctime>
#include <string>
#include <sys/types.h>

// Appends one entry to "errlog.err" (a header line first, once per process); always 0.
int errplog(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// errplog with "%s : %s": the name and the runtime library's text for the current errno.
int errplog_errno(int code, const char* name);
// errplog with "\"%s\", ier=%d" (a single blank for a null text).
int errplog_ier(int code, const char* text, int ier);
// Appends one line to "dw_error.err": no header, thread id or errno; always 0.
int dw_errplog(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The product texts of the log header by index: 0 headline, 2 version text, 10 executable path,
// any other the product name. Sets out and returns it.
std::string& product_info(std::string& out, int index);

namespace base {

// The time text of log lines: the local time as ctime writes it, cut to 24 characters (no
// newline), such as "Wed Jan 14 10:22:33 2009".
std::string LogTimeText(std::time_t when);
// printf-style formatting into a new text; an empty text for a null format.
std::string FormatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The same with the arguments given directly.
std::string FormatTextF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends text to the file (created when missing, with newMode less the umask) with one write, so
// that lines written at once by several threads or processes never mix: 0, or the errno of the
// failure. Only a file is written: a pipe, device or folder is refused at once, never waited for.
// A log that cannot be written is said once on standard error, until it is written again. Keeps
// errno.
int AppendToFile(const char* path, const std::string& text, mode_t newMode = 0666);

} // namespace base
