#include "tools/set_up_undo.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tools {

namespace {

constexpr int kMostNoted = 32;
constexpr std::size_t kLongestPath = 4096;

struct Noted {
    char path[kLongestPath];
    bool folder;
};

// Written by the set-up, read by the handler: an entry counts once the count covers it.
Noted g_noted[kMostNoted];
std::atomic<int> g_count{0};
std::atomic<bool> g_enabled{false};

// The path with the suffix behind it, in the buffer; false when it does not fit.
bool Join(char* buffer, const char* path, const char* suffix) {
    const std::size_t length = std::strlen(path);
    const std::size_t more = std::strlen(suffix);
    if (length + more >= kLongestPath)
        return false;
    std::memcpy(buffer, path, length);
    std::memcpy(buffer + length, suffix, more + 1);
    return true;
}

// Only async-signal-safe calls: unlink, rmdir, signal, raise.
void UndoAndEnd(int signal) {
    const int count = g_count.load();
    char file[kLongestPath];
    for (int i = count - 1; i >= 0; --i) {
        if (g_noted[i].folder) {
            rmdir(g_noted[i].path);
            continue;
        }
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (Join(file, g_noted[i].path, suffix))
                unlink(file);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Note(const std::string& path, bool folder) {
    if (!g_enabled.load() || path.size() >= kLongestPath)
        return;
    const int at = g_count.load();
    if (at >= kMostNoted)
        return;
    std::memcpy(g_noted[at].path, path.c_str(), path.size() + 1);
    g_noted[at].folder = folder;
    g_count.store(at + 1);
}

} // namespace

void UndoSetUpOnSignals() {
    g_enabled.store(true);
    struct sigaction action {};
    action.sa_handler = UndoAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
}

void NoteSetUpFile(const std::string& path) {
    Note(path, false);
}

void NoteSetUpFolder(const std::string& path) {
    Note(path, true);
}

void ForgetSetUp() {
    g_count.store(0);
}

} // namespace tools
