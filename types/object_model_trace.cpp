// The object model's module trace and debugger trace.
#include "types/object_model.h"

#include "base/error_log.h"
#include "platform/os/debug_output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Shared by every session of the process; atomic as sessions trace on several threads.
std::atomic<int> g_traceStackLevel{0};
// A code whose category field is 15 takes over the category stored here, which comes from the
// latest call with a category of its own.
std::atomic<int> g_lastTraceCategory{0};

constexpr int kLowBits = 0xF;
constexpr int kLastCategory = 15;
constexpr int kPushLevel = 0x100;
constexpr int kPopLevel = 0x200;
constexpr int kOutputErrorLog = 2;
constexpr int kTraceLine = 8100;
constexpr std::size_t kDebugTextSize = 8192;

} // namespace

// Each argument of -1 keeps its setting, so three times -1 only reads the options. Other values
// keep just their low four bits.
int CObjectModel::SetTraceOptions(int level, int outputFlags, int categoryMask) {
    if (level != -1)
        m_traceLevel = level & kLowBits;
    if (outputFlags != -1)
        m_traceOutput = outputFlags & kLowBits;
    if (categoryMask != -1)
        m_traceCategories = categoryMask & kLowBits;
    // Level 3, output 2 and categories 5 come back packed as 0x523.
    return m_traceLevel | m_traceOutput << 4 | m_traceCategories << 8;
}

void CObjectModel::Trace(int code, const char* name, const char* message) {
    Trace(code, name, std::string(), message);
}

// The code packs the level in bits 0 to 3, the category in bits 4 to 7, then the push and pop
// flags: 0x123 is level 3, category 2, push. The category is tested as a bit mask, so category 0
// matches no setting.
void CObjectModel::Trace(int code, const char* name, const std::string& nameRest,
                         const char* message) {
    int category = (code >> 4) & kLowBits;
    if (category == kLastCategory)
        category = g_lastTraceCategory.load();
    else
        g_lastTraceCategory.store(category);
    // Counted even when the line is filtered out, so that pushes and pops stay balanced if the
    // options change between them.
    if (code & kPushLevel)
        ++g_traceStackLevel;
    if (m_traceLevel != 0 && m_traceOutput != 0 && m_traceCategories != 0 &&
        (code & kLowBits) <= m_traceLevel && (category & m_traceCategories) != 0 &&
        (m_traceOutput & kOutputErrorLog) != 0)
        errplog(kTraceLine, "Stacklevel: %d, %s %s", g_traceStackLevel.load(),
                (std::string(name ? name : "") + nameRest).c_str(), message ? message : "");
    // Lowered after the output, so a closing line shows the same level as its opening line.
    if (code & kPopLevel)
        --g_traceStackLevel;
}

void CObjectModel::TraceDebug(CObjectModel*, int, const char* format, ...) {
    char text[kDebugTextSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 8191 characters and still ends in a NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OutputDebugStringA(text);
}
