#include "client/commands.h"

#include "base/split_cmd_line.h"
#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "dataobjects/folder_row_count.h"
#include "jobs/interval_task_jobserver.h"
#include "jobs/job_type_keys.h"
#include "jobs/unknown_job_types.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace {

// DbDatasync's answer when no task was due.
constexpr HRESULT kNoTaskRan = 0x50000100;
constexpr auto kIdlePause = std::chrono::milliseconds(100);
// How long the thread of a "QUITVANTREL" "1" waits for the loop before it restarts the program.
constexpr auto kForcedRestartWait = std::chrono::seconds(30);

std::atomic<bool> g_stop{false};

extern "C" void OnStopSignal(int) {
    g_stop.store(true);
}

// Executes the program again with its words before "--", then "--" and the start options, the
// token in VANTREL_RESTART (so that no process list shows it). Returns only when that fails.
void ExecuteAgain(const std::vector<std::string>& words, const std::vector<std::string>& options,
                  const std::string& token) {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return;
    program[length] = '\0';
    std::vector<std::string> all{program};
    for (const std::string& word : words) {
        if (word == "--")
            break;
        all.push_back(word);
    }
    all.emplace_back("--");
    all.insert(all.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& word : all)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    setenv("VANTREL_RESTART", token.c_str(), 1);
    std::fflush(nullptr);
    execv(program, argv.data());
}

// The session's restart requests: the start options and the token of "RESTARTVANTREL", and
// whether "QUITVANTREL" came. Any thread; one lock.
class RestartRequests {
public:
    explicit RestartRequests(std::vector<std::string> words) : m_words(std::move(words)) {}

    void Observe(const std::string& command, const std::string& argument) {
        std::lock_guard lock(m_lock);
        if (command == "RESTARTVANTREL") {
            Keep(argument);
        } else if (command == "QUITVANTREL") {
            m_quit = true;
            if (argument == "1" && m_kept)
                std::thread([this] { RestartUnlessBack(); }).detach();
        }
    }
    bool QuitAsked() {
        std::lock_guard lock(m_lock);
        return m_quit;
    }
    // The loop has come back: the program restarts from there when a restart was asked (and
    // returns only when it cannot).
    void Back() {
        std::unique_lock lock(m_lock);
        m_back = true;
        m_backChanged.notify_all();
        if (m_quit && m_kept)
            ExecuteAgain(m_words, m_options, m_token);
    }

private:
    // The restart line: the program in quotes, the start options, the token as "-restart=".
    // The job-server options are given again by the new start itself.
    void Keep(const std::string& line) {
        SplitCmdLine split(line.c_str());
        m_options.clear();
        m_token.clear();
        char** words = split.GetArgv();
        for (int i = 1; words != nullptr && i < split.GetArgc(); ++i) {
            const std::string word = words[i];
            if (strncasecmp(word.c_str(), "-restart=", 9) == 0)
                m_token = word.substr(9);
            else if (strcasecmp(word.c_str(), "-jobserver") != 0 &&
                     strcasecmp(word.c_str(), "-JOBSERVER=START") != 0)
                m_options.push_back(word);
        }
        m_kept = !m_token.empty();
    }
    void RestartUnlessBack() {
        std::unique_lock lock(m_lock);
        if (!m_backChanged.wait_for(lock, kForcedRestartWait, [this] { return m_back; }))
            ExecuteAgain(m_words, m_options, m_token);
    }

    std::mutex m_lock; // guards everything below
    std::condition_variable m_backChanged;
    const std::vector<std::string> m_words;
    std::vector<std::string> m_options;
    std::string m_token;
    bool m_kept = false;
    bool m_quit = false;
    bool m_back = false;
};

// Whether a job of the job types (a list the session accepted) waits in "Job01"; a failing look
// counts as waiting.
bool JobsWait(IVantrelUser& user, const std::string& keys) {
    return FolderRowCount(user, "Folder_All_Jobserver",
                          "JOBTYPE_QELKEY in (" + keys +
                              ") AND STATUSKEY = 'Job01' AND DELETE_DATE IS NULL") != 0;
}

LONG StartJobServer(IVantrelUser& user, const std::string& keys, HRESULT& hr) {
    LONG result = -1;
    hr = user.CallFunction(CComBSTR(u""), CComBSTR(u"___StartJobServer"),
                           CComBSTR(std::string_view(keys)), CComBSTR(u""), &result);
    return result;
}

} // namespace

int RunJobServer(const ClientOptions& options, const std::vector<std::string>& words) {
    ClientOptions jobServer = options;
    jobServer.startOptions.insert(jobServer.startOptions.begin(),
                                  {"-jobserver", "-JOBSERVER=START"});
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(jobServer, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();
    // Lives as long as the process: a thread of a forced restart may still use it.
    static RestartRequests* const requests = new RestartRequests(words);
    session.callback->ShowJobServerLines();
    session.callback->SetCommandObserver(
        [](const std::string& command, const std::string& argument) {
            requests->Observe(command, argument);
        });

    HRESULT hr = S_OK;
    const LONG started = StartJobServer(*session.user, options.jobTypeKeys, hr);
    if (FAILED(hr))
        return FailCall(kExitOther, "the call of ___StartJobServer failed", hr);
    if (started != 0 && !jobs::IsJobTypeKeyList(options.jobTypeKeys))
        return Fail(kExitOther, "the job server did not start: " + options.jobTypeKeys +
                                    " is no list of job-type keys (decimal numbers separated "
                                    "by commas)");
    if (started != 0) {
        // The claim as the session forms it, for the reason its error log gives.
        CComBSTR claim;
        session.user->Substitute(CComBSTR(std::string_view(CIntervalTaskJobserver::kClaim)),
                                 &claim);
        const std::string refusal = CIntervalTaskJobserver::ClaimRefusal(claim.ToAnsi());
        return Fail(
            kExitOther,
            "the job server did not start: " +
                (refusal.empty() ? "___StartJobServer -> " + std::to_string(started) : refusal));
    }
    for (const std::string& key : jobs::KeysWithoutJobType(*session.user, options.jobTypeKeys))
        Fail(kExitDone, "no job type has the key " + key);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // A poll that failed (a job not run or not closed, its reason in the error log).
    bool failed = false;
    while (!g_stop.load()) {
        const HRESULT ran = session.user->DbDatasync();
        failed = failed || FAILED(ran);
        if (requests->QuitAsked())
            break;
        // Working off the jobs stops at a failure: a job put back to wait would be met again.
        if (options.untilIdle && (failed || !JobsWait(*session.user, options.jobTypeKeys)))
            break;
        if (ran == kNoTaskRan)
            std::this_thread::sleep_for(kIdlePause);
    }
    if (!requests->QuitAsked())
        StartJobServer(*session.user, "", hr);
    PrintLine("[jobserver] stopped");
    requests->Back();
    if (requests->QuitAsked())
        return Fail(kExitOther, "the job server was asked to quit, but cannot start again");
    if (failed && options.untilIdle)
        return Fail(kExitOther, "a job could not be taken, run or closed: see errlog.err");
    return kExitDone;
}
