// Two sessions change the status of one element at once, on both personalities: both have read
// the element and set its status fields when they write it; one change stands with one log row,
// the other is refused by the guarded write, rolled back to what the database holds, and its
// user is told why.
#include "change_status_support.h"
#include "jobs/execute_change_status.h"
#include "jobs/status_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Lets the callers go on together once both have come; a caller that waits longer than the
// guard returns false (the test then fails instead of hanging).
class Meeting {
public:
    bool Arrive() {
        std::unique_lock lock(m_mutex);
        if (++m_arrived == 2)
            m_met.notify_all();
        return m_met.wait_for(lock, std::chrono::seconds(30), [this] { return m_arrived == 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_met;
    int m_arrived = 0;
};

class ChangeStatusRace : public changestatustest::ChangeStatusOnDatabase,
                         public testing::WithParamInterface<bool> {
protected:
    ChangeStatusRace() : ChangeStatusOnDatabase(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Personalities, ChangeStatusRace, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(ChangeStatusRace, OneChangeStandsAndTheOtherIsTold) {
    Meeting meeting;
    struct Side {
        CComPtr<CVANTRELUser> session;
        int result = 99;
        bool met = false;
        std::string statusAfter;
    } sides[2];
    for (Side& side : sides) {
        side.session = LogIn();
        ASSERT_NE(side.session.p, nullptr);
        ConfigureModel(*side.session);
        ASSERT_TRUE(testsupport::Unrecorded(*side.session, [](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status",
                                                       "00001/00003", {{"Command2", "Meet"}});
        }));
        frameworktest::ProbeFunc& meet =
            frameworktest::AddProbe(*side.session->GetInternalFunctions(), "Meet", 0, 0);
        meet.body = [&meeting, &side](frameworktest::ProbeFunc&, VTL_DB_WD*, const char*,
                                      const char*) {
            side.met = meeting.Arrive();
            return 0;
        };
    }
    auto change = [](Side& side) {
        CComPtr<IRecordBuffer> record = testsupport::StoredRecord(
            *side.session, side.session->GetFolderByName("ELEMENT"), 5001);
        VTL_DB_WD context;
        context.setCU(side.session.p);
        context.setIRecordBuffer(record);
        side.result =
            side.session->CallInternalFunction(&context, "___ChangeStatus", "-auto 00003", nullptr);
        std::string status = RecordFieldText(context, "STATUSKEY").value_or("");
        side.statusAfter = status.substr(0, status.find(' '));
    };
    std::thread one(change, std::ref(sides[0]));
    std::thread two(change, std::ref(sides[1]));
    one.join();
    two.join();

    ASSERT_TRUE(sides[0].met && sides[1].met);
    EXPECT_TRUE((sides[0].result == 0) != (sides[1].result == 0))
        << sides[0].result << " " << sides[1].result;
    const Side& refused = sides[0].result == 0 ? sides[1] : sides[0];
    EXPECT_EQ(refused.statusAfter, "00003") << "read again, it shows the other change";
    EXPECT_EQ(StoredStatus(), "00003");
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT COUNT(*) FROM VTL_LOG WHERE "
                                              "LOG_SOURCE = 'VTL_CHANGESTATUS'"),
              "1");
    EXPECT_EQ(Messages(), std::vector<std::string>{refused.session->GetUtexText(
                              Execute_ChangeStatus::kChangedMeanwhileText)});
    for (Side& side : sides)
        side.session.Release();
}

} // namespace
