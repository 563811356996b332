/*
 * Appends one line to a trace file for a finished status change, or returns early when the trace
 * is off. The settings are one object shared by the whole process: the first call fills it from
 * the ini under the mutex, and later calls copy the file name and level out under the same mutex.
 * Composing the line and appending it happen outside the lock. A failed append turns the trace off
 * for good, and so does a blank file name or a level below 1.
 */
#include "functions/builtins/change_status_trace.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "platform/os/native_path.h"
#include "script/vtl_db_wd.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace builtins {

namespace {

constexpr std::size_t kLongestFileName = 768;
constexpr std::size_t kLongestUser = 128;
// The level of the line of a run.
constexpr int kRunLineLevel = 1;

struct TraceSettings {
    std::mutex mutex;
    bool read = false; // mutex
    std::string file;  // written once under the mutex, before read is set
    int level = 0;
    // Goes from false to true and never back. It is atomic because it is read before the mutex is
    // taken and set after a failed append without it; the exchange there lets only the first
    // failing caller write the log line.
    std::atomic<bool> off{false};
};

// A local static is built on first use, and the language guarantees that this happens once even
// when several threads arrive together.
TraceSettings& Settings() {
    static TraceSettings settings;
    return settings;
}

// Cuts to the limit first and trims afterwards, so the result can be shorter than the limit. trim
// works on the character buffer and does not change the string's size, hence the resize to the new
// terminator.
std::string Trimmed(std::string text, std::size_t longest) {
    if (text.size() > longest)
        text.resize(longest);
    trim(text.data(), text.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Reads the file and the level once per process; true when the trace is on.
bool TraceOn(ISession& session, VTL_DB_WD* context, std::string& file, int& level) {
    TraceSettings& settings = Settings();
    // This early test spares later calls the lock once the trace is off.
    if (settings.off.load())
        return false;
    const std::lock_guard<std::mutex> lock(settings.mutex);
    if (!settings.read) {
        // Set before the ini is read, so a missing ini or entry is not looked for again: the file
        // name stays blank and the trace goes off below.
        settings.read = true;
        IniFile* ini = session.GetIniFile();
        const char* name = ini != nullptr ? ini->Get("misc", "StatusTraceFile") : nullptr;
        const char* levelText = ini != nullptr ? ini->Get("misc", "StatusTraceLevel") : nullptr;
        if (!empty(name)) {
            char* substituted = context != nullptr
                                    ? heap_text_failure_as_none(context->substitute(name))
                                    : str_dup(name);
            settings.file = Trimmed(substituted != nullptr ? substituted : "", kLongestFileName);
            str_free(&substituted);
        }
        // A missing level counts as 1. With a file named, the level text "0" gives 0 and turns the
        // trace off, while "2" leaves it on.
        settings.level = empty(levelText) ? 1 : bounded_atoi(levelText);
        if (settings.file.empty() || settings.level < 1)
            settings.off.store(true);
    }
    file = settings.file;
    level = settings.level;
    return !settings.off.load();
}

} // namespace

void TraceStatusChange(ISession& session, VTL_DB_WD* context, int nesting, int result,
                       const char* targetKey) {
    std::string file;
    int level = 0;
    if (!TraceOn(session, context, file, level) || kRunLineLevel > level)
        return;
    char* userText = session.SubstituteEnv("$USERID");
    const std::string user = Trimmed(userText != nullptr ? userText : "", kLongestUser);
    str_free(&userText);
    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    ctime_r(&now, date);
    const std::string target =
        empty(targetKey) ? std::string() : std::string("(->") + targetKey + ")";
    // ctime_r gives text like "Wed Jun 30 21:49:08 1993" and a line break. Skipping 4 characters
    // and taking 20 leaves "Jun 30 21:49:08 1993", without the weekday and the break.
    const std::string line = std::string(date + 4, 20) + " :\"Ende\"" + target +
                             "(level=" + std::to_string(nesting) +
                             ")(ier=" + std::to_string(result) +
                             ")(container=" + (context != nullptr ? context->getFolderName() : "") +
                             ")(User=" + user + ")\n";
    // One append per line, as every log's (a pipe or a folder refused at once): lines of several
    // sessions stay whole.
    if (base::AppendToFile(platform::os::NativePath(file.c_str()).c_str(), line) != 0 &&
        !Settings().off.exchange(true))
        errplog(3449, "___ChangeStatus() OpenError Trace-File \"%s\"(Trace turned off)",
                file.c_str());
}

} // namespace builtins
