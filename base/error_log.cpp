#include "base/error_log.h"

#include "base/log_text.h"
#include "base/product_identity.h"
#include "base/secret_mask.h"
#include "platform/os/file_writer.h"
#include "platform/os/module_path.h"
#include "platform/os/thread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Guards the whole of one errplog call, the header flag and the first thread's id. Constant-
// initialised, so it exists before any code of the module can log.
constinit std::mutex g_errlogMutex;
bool g_headerWritten = false;
DWORD g_firstThread = 0;

// The full path of the executable, asked of the system once per process.
const std::string& ExecutablePath() {
    static const std::string path = [] {
        char buffer[512];
        return GetModuleFileNameA(nullptr, buffer, sizeof buffer) ? std::string(buffer)
                                                                  : std::string();
    }();
    return path;
}

// The logs that could not be written at their last line, each said once on standard error.
constinit std::mutex g_unwritableMutex;
std::set<std::string>& UnwritableLogs() {
    static std::set<std::string>* const logs = new std::set<std::string>; // used until exit
    return *logs;
}

// Says on standard error that a log cannot be written, the first time it fails after it was
// written (or since the process began); a log written again is said again when it next fails.
void SayWhetherWritten(const char* path, int error) {
    const std::string name = path != nullptr ? path : "";
    const std::lock_guard lock(g_unwritableMutex);
    if (error == 0) {
        UnwritableLogs().erase(name);
        return;
    }
    if (!UnwritableLogs().insert(name).second)
        return;
    const char* reason = strerrordesc_np(error);
    const std::string line = "The log " + name + " cannot be written (" +
                             (reason != nullptr ? reason : std::to_string(error)) +
                             "); its lines are lost.\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

namespace base {

std::string LogTimeText(std::time_t when) {
    std::tm local{};
    char text[64] = {};
    if (!localtime_r(&when, &local) || !asctime_r(&local, text))
        return {};
    return std::string(text, strnlen(text, 24));
}

std::string FormatText(const char* format, va_list args) {
    if (!format)
        return {};
    va_list probe;
    va_copy(probe, args);
    const int length = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string FormatTextF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

int AppendToFile(const char* path, const std::string& text, mode_t newMode) {
    const int saved_errno = errno;
    // Appended as every file is (file_writer.h): a pipe is never waited for, nor anything but a
    // file written. A log is made again by its next line: it is not flushed to the disk.
    const int error =
        platform::os::AppendFileContents(path, text, platform::os::Flush::No, newMode);
    SayWhetherWritten(path, error);
    errno = saved_errno;
    return error;
}

} // namespace base

std::string& product_info(std::string& out, int index) {
    const CProductIdentity* identity = CProductIdentity::GetInstance();
    switch (index) {
    case 0:
        out = identity->GetHeadline();
        break;
    case 2:
        out = identity->GetVersionText();
        break;
    case 10:
        out = ExecutablePath();
        break;
    default:
        out = identity->GetProductName();
        break;
    }
    return out;
}

int errplog(int code, const char* format, ...) {
    const int saved_errno = errno;
    std::lock_guard lock(g_errlogMutex);

    const std::string time_text = base::LogTimeText(std::time(nullptr));
    const DWORD thread = GetCurrentThreadId();
    std::string line;
    if (!g_headerWritten) {
        std::string headline, version, exe;
        line = base::FormatTextF("%24.24s :(-----)%s, %s, Exe: %s\n", time_text.c_str(),
                                 product_info(headline, 0).c_str(),
                                 product_info(version, 2).c_str(), product_info(exe, 10).c_str());
    }
    // Before the header is written, the caller is the first thread.
    const bool first_thread = !g_headerWritten || thread == g_firstThread;
    line += base::FormatTextF("%24.24s :(%5.5d)", time_text.c_str(), code);
    if (!first_thread)
        line += base::FormatTextF("(th:%8lX)", static_cast<unsigned long>(thread));
    va_list args;
    va_start(args, format);
    // A secret held on this thread never reaches the log (base/secret_mask.h).
    line += MaskSecrets(base::FormatLogText(format, args));
    va_end(args);
    line += base::FormatTextF(", errno=%d\n", saved_errno);

    if (base::AppendToFile("errlog.err", line) == 0 && !g_headerWritten) {
        g_headerWritten = true;
        g_firstThread = thread;
    }
    errno = saved_errno;
    return 0;
}

int errplog_errno(int code, const char* name) {
    const int saved_errno = errno;
    const char* description = strerrordesc_np(saved_errno);
    errno = saved_errno;
    return errplog(code, "%s : %s", name ? name : "", description ? description : "Open Error");
}

int errplog_ier(int code, const char* text, int ier) {
    return errplog(code, "\"%s\", ier=%d", text ? text : " ", ier);
}

int dw_errplog(int code, const char* format, ...) {
    const int saved_errno = errno;
    std::string line =
        base::FormatTextF("%24.24s :(%5.5d)", base::LogTimeText(std::time(nullptr)).c_str(), code);
    if (format) {
        va_list args;
        va_start(args, format);
        line += base::FormatLogText(format, args);
        va_end(args);
    } else {
        line += "Unspecified error!";
    }
    line += '\n';
    base::AppendToFile("dw_error.err", line);
    errno = saved_errno;
    return 0;
}
