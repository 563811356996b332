#pragma once
// The database trace "dbms_log.txt" in the current directory (made with mode 0600): one record
// per DBTrace call, each appended with one write as every log is (base::AppendToFile: records of
// concurrent writers never mix, a pipe or folder in the file's place is refused at once), the
// scoped timer that writes a start and an end line, and the locale-independent number reading
// StrToDoubleC. Callers test their bit of the session's trace mask before they format a line;
// nothing here fails a caller.

#include "platform/com/win_types.h"

#include <string>

class CComBSTR;

// Appends one record: "\r\n", the header "(0x%08X) %24.24s : " with the calling thread's id and
// the local time, and the text (its line feeds written as "\r\n") with the values of password
// columns shown as "***" (database/db_trace_mask.h). A file that cannot be written loses the
// record silently.
void DBTrace(const std::string& text);
// DBTrace with the wide text converted to code page 1252.
void DBTraceBstr(const CComBSTR& text);

// Times one operation: writes "<name>:Start(<tick>) -> <detail>" when made and
// "<name>:End  (<tick>)<elapsed ms> -> <detail>" when destroyed, but only when bit & mask is not
// 0. A local of the operation it times, on that operation's thread.
class CDBTraceTimer {
public:
    CDBTraceTimer(const char* name, const char* detail, int bit, int mask);
    CDBTraceTimer(const char* name, const char16_t* detail, int bit, int mask);
    ~CDBTraceTimer();
    CDBTraceTimer(const CDBTraceTimer&) = delete;
    CDBTraceTimer& operator=(const CDBTraceTimer&) = delete;

    // Writes the start line (end false) or the end line (end true) when the timer is active.
    void Write(bool end);

private:
    std::string m_name;
    std::string m_detail;
    DWORD m_startTick = 0;
    bool m_active;
};

// The number at the start of text read in the "C" locale (leading white space skipped, "." as the
// decimal separator, an exponent accepted, reading stops at the first character that cannot
// continue it); 0 for a null text or one that does not begin with a number. Any thread.
double StrToDoubleC(const char* text);
