#include "record_write_processes.h"

#include "session_on_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dbtest::ChildProcess;
using dbtest::Fields;
using dbtest::RecordWriter;

constexpr int kLostUpdate = 301;
// The record every writer counts up; no generated key reaches it.
constexpr const char* kShared = "900000";

struct Personality {
    const char* name;
    bool oracle;
};

void PrintTo(const Personality& personality, std::ostream* out) {
    *out << personality.name;
}

const Personality kPersonalities[] = {{"MsSql", false}, {"Oracle", true}};

// Record writes of several processes at once on one database of each personality. The writers
// are child processes, each with a session of its own; the test's process makes the table and
// checks what they left.
class RecordWriteProcessesTest : public dbtest::SessionOnDatabase,
                                 public testing::WithParamInterface<Personality> {
protected:
    RecordWriteProcessesTest() : SessionOnDatabase(GetParam().oracle) {}

    // A writer process: it waits for "go", then runs work with a session of its own and ends
    // with work's answer (or 11 when the session cannot write).
    std::unique_ptr<ChildProcess>
    Writer(const std::function<int(ChildProcess&, RecordWriter&)>& work) {
        return std::make_unique<ChildProcess>([this, work](ChildProcess& self) {
            if (self.Receive() != "go")
                return 10;
            const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
            if (LoginEntry(*session) == nullptr)
                return 11;
            RecordWriter writer(*session);
            if (!writer.ready())
                return 11;
            return work(self, writer);
        });
    }

    // Made once every writer process exists.
    void CreateTable() {
        m_other = OpenOther();
        m_other->Execute(dbtest::B("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, "
                                   "NAME varchar(40), COUNTER int)"),
                         nullptr, adCmdText | adExecuteNoRecords);
        m_other->Execute(
            dbtest::B(std::string("INSERT INTO DOCS (QELKEY, NAME, COUNTER) VALUES (") + kShared +
                      ", 'shared', 0)"),
            nullptr, adCmdText | adExecuteNoRecords);
    }

    // The rows of the query, each as its columns' texts joined by blanks.
    std::vector<std::string> Rows(const std::string& query) {
        std::vector<std::string> rows;
        _RecordsetPtr records = m_other->Execute(dbtest::B(query), nullptr, adCmdText);
        for (; !records->GetEOF(); records->MoveNext()) {
            std::string row;
            for (LONG i = 0; i < records->GetFields()->GetCount(); ++i) {
                CComVariant value = records->GetFields()->GetItem(CComVariant(i))->GetValue();
                row += (i ? " " : "") + (SUCCEEDED(value.ChangeType(VT_BSTR))
                                             ? CComBSTR(value.bstrVal).ToAnsi()
                                             : std::string("NULL"));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The keys of DOCS as whole numbers.
    std::vector<long> Keys() {
        std::vector<long> keys;
        _RecordsetPtr records =
            m_other->Execute(dbtest::B("SELECT QELKEY FROM DOCS"), nullptr, adCmdText);
        for (; !records->GetEOF(); records->MoveNext()) {
            CComVariant value = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
            keys.push_back(SUCCEEDED(value.ChangeType(VT_I8)) ? value.llVal : -1);
        }
        return keys;
    }

    // The journal's actions on each key of DOCS ("QELKEY=<key>.00000"), in order: "INSERT
    // UPDATE".
    std::map<long, std::string> JournalByKey() {
        std::map<long, std::string> actions;
        for (const std::string& row :
             Rows("SELECT BASE_KEY, ACTION FROM DML_LOG WHERE BASETABLE = 'DOCS' ORDER BY ID")) {
            std::string& list = actions[std::stol(row.substr(row.find('=') + 1))];
            list += (list.empty() ? "" : " ") + row.substr(row.find(' ') + 1);
        }
        return actions;
    }

    _ConnectionPtr m_other;
};

INSTANTIATE_TEST_SUITE_P(Personalities, RecordWriteProcessesTest, testing::ValuesIn(kPersonalities),
                         [](const testing::TestParamInfo<Personality>& info) {
                             return std::string(info.param.name);
                         });

// Adds 1 to the shared record's counter, reading it again after every lost update: 0, or the
// record write's failure other than a lost update.
int CountUp(RecordWriter& writer) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        CComPtr<CRecordBuffer> shared = writer.Read("DOCS", kShared);
        if (!shared)
            return E_UNEXPECTED;
        const long counter = RecordWriter::Number(shared, u"COUNTER");
        const HRESULT result =
            RecordWriter::Update(shared, {{u"COUNTER", CComVariant(counter + 1)}});
        if (result != kLostUpdate)
            return result;
    }
    return E_FAIL;
}

TEST_P(RecordWriteProcessesTest, WritersAtOnceNeverFailAndEveryChangeIsJournalledOnce) {
    constexpr int kWriters = 6;
    constexpr int kRecords = 10;
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(Writer([w](ChildProcess& self, RecordWriter& writer) {
            for (int i = 0; i < kRecords; ++i) {
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                std::string key;
                HRESULT result = writer.Insert(
                    "DOCS",
                    {{u"NAME", CComVariant(std::string_view(name))}, {u"COUNTER", CComVariant(0L)}},
                    &key);
                if (result == S_OK) {
                    CComPtr<CRecordBuffer> stored = writer.Read("DOCS", key);
                    result = stored ? RecordWriter::Update(stored, {{u"COUNTER", CComVariant(1L)}})
                                    : E_UNEXPECTED;
                }
                if (result != S_OK) {
                    self.Send(name + " failed with " + std::to_string(result));
                    return 12;
                }
                if (const HRESULT synced = writer.handle().SyncAllConnections(); FAILED(synced)) {
                    self.Send(name + " sync failed with " + std::to_string(synced));
                    return 13;
                }
            }
            const int counted = CountUp(writer);
            self.Send(counted == S_OK ? "done" : "count-up failed with " + std::to_string(counted));
            return counted == S_OK ? 0 : 13;
        }));
    CreateTable();
    for (auto& writer : writers)
        writer->Send("go");
    for (auto& writer : writers) {
        EXPECT_EQ(writer->Receive(), "done");
        EXPECT_EQ(writer->Wait(), 0);
    }

    // Every record of every writer, each change journalled once; nothing else.
    const std::vector<std::string> written =
        Rows("SELECT COUNT(*) FROM DOCS WHERE NAME LIKE 'w%' AND COUNTER = 1");
    EXPECT_EQ(written, std::vector<std::string>{std::to_string(kWriters * kRecords)});
    EXPECT_EQ(Rows(std::string("SELECT COUNTER FROM DOCS WHERE QELKEY = ") + kShared),
              std::vector<std::string>{std::to_string(kWriters)});
    std::map<long, std::string> journal = JournalByKey();
    std::string countUps = "UPDATE";
    for (int w = 1; w < kWriters; ++w)
        countUps += " UPDATE";
    EXPECT_EQ(journal[std::stol(kShared)], countUps);
    journal.erase(std::stol(kShared));
    std::vector<long> keys = Keys();
    keys.erase(std::find(keys.begin(), keys.end(), std::stol(kShared)));
    ASSERT_EQ(keys.size(), static_cast<size_t>(kWriters * kRecords));
    EXPECT_EQ(journal.size(), keys.size());
    for (const long key : keys)
        EXPECT_EQ(journal[key], "INSERT UPDATE") << key;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DML_LOG WHERE BASETABLE <> 'DOCS'"),
              std::vector<std::string>{"0"});
}

TEST_P(RecordWriteProcessesTest, TwoWritersLoseNothingAndReceiveEveryChangeOnce) {
    constexpr int kRecords = 12;
    // Each writer writes its records and counts the shared one up, reading the journal as it
    // goes; at "final" it reads the rest and reports every change received. Before, A and B meet
    // on the shared record: A reads it, B counts it up, then A's write of what it read is a lost
    // update.
    const auto work = [](const char* letter) {
        return [letter](ChildProcess& self, RecordWriter& writer) {
            // The writer's folder on the table takes every change of it.
            if (!writer.Watch("DOCS", kShared))
                return 19;
            self.Send("ready");
            CComPtr<CRecordBuffer> stale;
            for (std::string step = self.Receive(); step != "run"; step = self.Receive()) {
                if (step == "read") {
                    stale = writer.Read("DOCS", kShared);
                    self.Send(stale ? "read" : "unread");
                } else if (step == "count") {
                    self.Send("counted " + std::to_string(CountUp(writer)));
                } else if (step == "write") {
                    self.Send("wrote " + std::to_string(RecordWriter::Update(
                                             stale, {{u"COUNTER", CComVariant(1L)}})));
                } else {
                    return 20;
                }
            }
            for (int i = 0; i < kRecords; ++i) {
                const std::string name = letter + std::to_string(i);
                const HRESULT inserted =
                    writer.Insert("DOCS", {{u"NAME", CComVariant(std::string_view(name))}});
                const HRESULT counted = CountUp(writer);
                if (inserted != S_OK || counted != S_OK) {
                    self.Send(name + " failed with " + std::to_string(inserted) + "/" +
                              std::to_string(counted));
                    return 21;
                }
                if (const HRESULT synced = i % 3 == 0 ? writer.handle().SyncAllConnections() : S_OK;
                    FAILED(synced)) {
                    self.Send(name + " sync failed with " + std::to_string(synced));
                    return 23;
                }
            }
            self.Send("done");
            if (self.Receive() != "final")
                return 22;
            for (const std::string& change : writer.ReceiveAll())
                self.Send(change);
            self.Send("end");
            return 0;
        };
    };
    std::unique_ptr<ChildProcess> a = Writer(work("A"));
    std::unique_ptr<ChildProcess> b = Writer(work("B"));
    CreateTable();
    // The journal rows before the writers start: the start of their journal runs.
    a->Send("go");
    ASSERT_EQ(a->Receive(), "ready");
    b->Send("go");
    ASSERT_EQ(b->Receive(), "ready");
    const size_t journalStart = Rows("SELECT ID FROM DML_LOG").size();

    a->Send("read");
    EXPECT_EQ(a->Receive(), "read");
    b->Send("count");
    EXPECT_EQ(b->Receive(), "counted 0");
    a->Send("write");
    EXPECT_EQ(a->Receive(), "wrote " + std::to_string(kLostUpdate));

    a->Send("run");
    b->Send("run");
    EXPECT_EQ(a->Receive(), "done");
    EXPECT_EQ(b->Receive(), "done");
    a->Send("final");
    b->Send("final");
    std::map<std::string, std::vector<std::string>> received;
    for (const auto& [name, writer] : {std::pair<std::string, ChildProcess*>{"A", a.get()},
                                       std::pair<std::string, ChildProcess*>{"B", b.get()}}) {
        for (std::string line = writer->Receive(); line != "end" && !line.empty();
             line = writer->Receive())
            received[name].push_back(line);
        EXPECT_EQ(writer->Wait(), 0) << name;
    }

    // No write lost, no update overwritten: every record, and the count of every count-up.
    const std::vector<std::string> names = Rows("SELECT NAME FROM DOCS ORDER BY NAME");
    ASSERT_EQ(names.size(), static_cast<size_t>(2 * kRecords + 1));
    for (int i = 0; i < kRecords; ++i)
        for (const char* letter : {"A", "B"})
            EXPECT_NE(std::find(names.begin(), names.end(), letter + std::to_string(i)),
                      names.end());
    EXPECT_EQ(Rows(std::string("SELECT COUNTER FROM DOCS WHERE QELKEY = ") + kShared),
              std::vector<std::string>{std::to_string(2 * kRecords + 1)});

    // Each writer received every journal row after its start once, in order: the other's changes
    // and its own.
    std::vector<std::string> journal;
    for (const std::string& row :
         Rows("SELECT BASETABLE, ACTION, BASE_KEY FROM DML_LOG ORDER BY ID")) {
        const size_t blank = row.find(' ');
        const size_t second = row.find(' ', blank + 1);
        const std::string action = row.substr(blank + 1, second - blank - 1);
        journal.push_back(row.substr(0, blank) + " " + (action == "INSERT" ? "2" : "3") +
                          row.substr(second));
    }
    ASSERT_GE(journal.size(), journalStart);
    const std::vector<std::string> after(journal.begin() + static_cast<long>(journalStart),
                                         journal.end());
    EXPECT_EQ(after.size(), static_cast<size_t>(2 * kRecords + 2 * kRecords + 1));
    EXPECT_EQ(received["A"], after);
    EXPECT_EQ(received["B"], after);
}

} // namespace
