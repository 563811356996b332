// The watchdog's alerts: names, text and the "write" processes.
#include "jobs/watch_dog_alerts.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/product_identity.h"
#include "interfaces/session.h"
#include "platform/os/process.h"
#include "script/env_dic.h"
#include "script/qelenv.h"

#include <cerrno>
#include <memory>

namespace jobs {

namespace {

constexpr std::size_t kMaxAlertText = 256;
constexpr std::size_t kMaxAlertName = 255;
constexpr const char* kAlertProgram = "write";

// The substituted text is a heap block that the unique_ptr frees with mem_free. A null result
// becomes an empty text, so callers test only for emptiness.
std::string Expanded(ISession& session, const char* text) {
    std::unique_ptr<char, void (*)(void*)> expanded(session.SubstituteEnv(text), mem_free);
    return expanded ? expanded.get() : "";
}

} // namespace

// Walks the list once, collecting characters until a blank outside quotes and parentheses ends the
// name. For example, bob "Ann Lee" (a b) gives three names: bob, Ann Lee and (a b). A quote or
// parenthesis left open holds the rest of the list in one name.
std::vector<std::string> SplitAlertNames(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    bool inName = false;
    bool quoted = false;
    int depth = 0;
    for (const char c : list) {
        if (!quoted && depth == 0 && (c == ' ' || c == '\t')) {
            if (inName)
                names.push_back(name);
            name.clear();
            inName = false;
            continue;
        }
        // Set before the quote test, so a bare pair of quotes still counts as a name. It comes out
        // empty, and SendAlerts reports it as a failure.
        inName = true;
        // Inside parentheses a quote is an ordinary character and stays in the name. Inside
        // quotes, parentheses are copied without changing the depth.
        if (c == '"' && depth == 0) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && depth > 0)
            --depth;
        name += c;
    }
    if (inName)
        names.push_back(name);
    return names;
}

bool IsAlertName(const std::string& name) {
    return !name.empty() && name.front() != '-' && name.size() <= kMaxAlertName;
}

std::string AlertText(const std::string& text) {
    std::string cut = text.substr(0, kMaxAlertText);
    for (char& c : cut) {
        if (c == '"')
            c = '\'';
    }
    return cut;
}

int SendAlerts(ISession& session, bool repeated, void (*report)(void* owner, const char* line),
               void* owner) {
    const std::string users = Expanded(session, "$(JobServerAlertUser:-) $(JobServerAlertUsers:-)");
    std::string text = Expanded(session, "$(JobServerAlertInfo:-Jobserver locked!)");
    // This also covers a substitution that returned null, which Expanded turned into an empty
    // text.
    if (text.empty())
        text = "Jobserver locked!";
    text = AlertText(text);
    const std::vector<std::string> names = SplitAlertNames(users);
    if (names.empty())
        return 0;
    const std::string message =
        std::string(repeated ? "(Message Repeated) " : "") + "VANTREL Jobserver: " + text + "\n";
    const CProductIdentity* product = CProductIdentity::GetInstance();
    // This title appears only in the report lines; the user receives the message above.
    const std::string what =
        product->GetFullTitle() + " Jobserver " + product->GetYear() + " Error: JobServer locked!";
    // One environment block serves every start in the loop and is freed when the function returns.
    std::unique_ptr<char, void (*)(void*)> environment(session.GetEnvironment().getSortedBlock(0),
                                                       mem_free);
    int started = 0;
    for (const std::string& name : names) {
        // A refused name keeps this value, so it starts no process and goes through the same
        // failure line as a failed start.
        int error = EINVAL;
        if (IsAlertName(name)) {
            PROCESS_INFORMATION info{};
            platform::os::SpawnOptions options;
            // The options hold a pointer, not a copy, so the message must outlive the start call.
            options.standardInput = &message;
            error =
                platform::os::SpawnProcess({kAlertProgram, name}, info, environment.get(), options);
            if (error == 0) {
                // Not waited for: the closed handle lets a later start reap the child.
                CloseHandle(info.hProcess);
                ++started;
            }
        }
        const std::string line =
            error == 0 ? base::FormatTextF("WatchDog-Thread: sent message to %s : \"%s\"",
                                           name.c_str(), what.c_str())
                       : base::FormatTextF("WatchDog-Thread: Error calling: %s %s \"%s\" (%d - %x)",
                                           kAlertProgram, name.c_str(), what.c_str(), error,
                                           static_cast<unsigned>(error));
        // Success or failure, each name gives one line, and a failure does not stop the remaining
        // names.
        report(owner, line.c_str());
    }
    return started;
}

} // namespace jobs
