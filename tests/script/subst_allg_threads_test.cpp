// Two sessions on two threads substituting text-id and ini calls at the same time: the guards of
// the general function belong to each thread, so each session gets its own answers. Each session
// substitutes through a list of the general function and the meeting function alone: in the
// session's normal list a text-id call in a working-data context is answered before the general
// function.
#include "base/ini_file.h"
#include "script/subst_allg.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Where the two threads wait for each other.
class Meeting {
public:
    // Waits until the other thread has arrived as often as this one (arrivals counts this
    // thread's); false when it does not come within 30 seconds.
    bool Meet(int& arrivals) {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        const int round = ++arrivals;
        m_arrived.notify_all();
        return m_arrived.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_arrivals >= 2 * round; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_arrivals = 0;
};

// Answers "#MEET" once the other session's thread has reached its own "#MEET" as often: nothing,
// or "(alone)" when it never came.
class MeetFunc : public SubstFunc {
public:
    MeetFunc(SubstFuncList* list, Meeting& meeting) : SubstFunc(list), m_meeting(meeting) {}
    SubstResult Substitute(void*, const char* text, int* consumed) override {
        *consumed = 0;
        if (std::strncmp(text, "MEET", 4) != 0)
            return SubstResult::declined();
        *consumed = 4;
        return SubstResult::replaced(m_meeting.Meet(m_arrivals) ? "" : "(alone)");
    }
    const char* name() const override { return "Meet"; }

private:
    Meeting& m_meeting;
    int m_arrivals = 0;
};

// A session whose ini chains ten values, the fifth of which meets the other thread; the last is
// the session's mark. Its list holds the general function and the meeting function.
struct MeetingSession {
    MeetingSession(const std::string& mark, Meeting& meeting) {
        std::string ini = "[S]\n";
        for (int level = 1; level < 10; ++level)
            ini += "K" + std::to_string(level) + "=" + (level == 5 ? "#MEET" : "") + "#(INI:S:K" +
                   std::to_string(level + 1) + ")\n";
        ini += "K10=" + mark + "-end\n";
        const std::string file = mark + ".ini";
        testsupport::WriteFile(file, ini);
        session->SetIniFile(std::make_unique<IniFile>(file.c_str(), 1));
        std::unique_ptr<SubstFunc> general = std::make_unique<subst_ALLG>(&list);
        list.add(general);
        std::unique_ptr<SubstFunc> meet = std::make_unique<MeetFunc>(&list, meeting);
        list.add(meet);
    }

    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    SubstFuncList list{session.p, false};
};

TEST(SubstAllgThreads, SessionsOnTwoThreadsGetTheirOwnAnswers) {
    Meeting meeting;
    MeetingSession first("A", meeting);
    MeetingSession second("B", meeting);
    // Each text-id call meets the other thread's while both run; so do the ini calls, five
    // levels deep each.
    const char* text = "#(Tx:TxJOBS599:-$(MARK)#MEET)|#(INI:S:K1)";
    auto substitute = [&](MeetingSession* own, const char* mark, std::string& out) {
        own->session->GetEnvironment().put((std::string("MARK=") + mark).c_str());
        VTL_DB_WD context;
        context.setCU(own->session);
        out = own->list.Substitute(&context, text).value_or("(none)");
    };
    std::string firstOut;
    std::string secondOut;
    std::thread firstThread(substitute, &first, "A", std::ref(firstOut));
    std::thread secondThread(substitute, &second, "B", std::ref(secondOut));
    firstThread.join();
    secondThread.join();
    EXPECT_EQ(firstOut, "#TxJOBS599->A|A-end");
    EXPECT_EQ(secondOut, "#TxJOBS599->B|B-end");
}

} // namespace
