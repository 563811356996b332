#include "database/db_trace.h"

#include "base/error_log.h"
#include "database/db_trace_mask.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/os/thread.h"
#include "platform/os/tick_count.h"

#include <cstdio>
#include <ctime>
#include <locale>
#include <sstream>

namespace {

constexpr const char* kTraceFile = "dbms_log.txt";

// The file is written as a text-mode file: every line feed as carriage return and line feed.
void AppendTextMode(std::string& record, const std::string& text) {
    for (const char c : text) {
        if (c == '\n')
            record += '\r';
        record += c;
    }
}

// Appends the record with one write, as every log is appended (base::AppendToFile). The trace
// holds record values, so a new file is made readable by its owner only.
void AppendRecord(const std::string& record) {
    base::AppendToFile(kTraceFile, record, 0600); // a record that cannot be written is lost
}

// The tick values of the timer lines, printed as the signed 32-bit numbers they are.
long TickText(DWORD tick) {
    return static_cast<long>(static_cast<LONG>(tick));
}

} // namespace

void DBTrace(const std::string& text) {
    try {
        char header[64];
        std::snprintf(header, sizeof header,
                      "(0x%08X) %24.24s : ", static_cast<unsigned>(GetCurrentThreadId()),
                      base::LogTimeText(std::time(nullptr)).c_str());
        std::string record = "\r\n";
        record += header;
        AppendTextMode(record, database::MaskPasswordValues(text));
        AppendRecord(record);
    } catch (...) {
        errplog(2076, "Unhandled Exeption in DBTrace");
    }
}

void DBTraceBstr(const CComBSTR& text) {
    DBTrace(text.ToAnsi());
}

CDBTraceTimer::CDBTraceTimer(const char* name, const char* detail, int bit, int mask)
    : m_name(name ? name : ""), m_detail(detail ? detail : ""), m_active((bit & mask) != 0) {
    if (m_active) {
        m_startTick = GetTickCount();
        Write(false);
    }
}

CDBTraceTimer::CDBTraceTimer(const char* name, const char16_t* detail, int bit, int mask)
    : CDBTraceTimer(name, detail ? platform::com::WideToAnsi(detail).c_str() : "", bit, mask) {}

CDBTraceTimer::~CDBTraceTimer() {
    Write(true);
}

void CDBTraceTimer::Write(bool end) {
    if (!m_active)
        return;
    char middle[64];
    if (end)
        std::snprintf(middle, sizeof middle, ":End  (%li)%li -> ", TickText(m_startTick),
                      TickText(GetTickCount() - m_startTick));
    else
        std::snprintf(middle, sizeof middle, ":Start(%li) -> ", TickText(m_startTick));
    DBTrace(m_name + middle + m_detail);
}

double StrToDoubleC(const char* text) {
    if (text == nullptr)
        return 0.0;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    if (!(stream >> value))
        return 0.0;
    return value;
}
