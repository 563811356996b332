// The session's normal substitution list over a form text of 2,000 characters with 40 field
// calls ("#(NAME)", "#(NAME:t)", "@NAME", "#NAME", each of the 20 fields twice) of a record of a
// folder of 20 fields (text, number and date), the record already read, in a logged-in session of
// the demo user. Beside it, the floor: a hand-written pass that knows where the calls stand, asks
// the working-data context for each field's number and value in the same order and pastes the
// values (trimmed after "#"). The wall and CPU ratios are printed at the end.
#include "base/heap_text.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kFields[] = {"QELKEY",   "IDENT",       "REVISION",  "TITLE",   "DESCRIPTION",
                                   "OWNER",    "OWNER_GROUP", "MATERIAL",  "WEIGHT",  "PRICE",
                                   "CREATED",  "STATUSKEY",   "FILE_NAME", "PROJECT", "CUSTOMER",
                                   "SUPPLIER", "DRAWING_NO",  "SHEET",     "SCALE",   "REMARK"};
constexpr int kFieldCount = 20;
constexpr int kCalls = 40;

// One call of the text: where it stands, the field it names, and whether its value loses its
// trailing blanks (a hash call).
struct Call {
    std::size_t start;
    std::size_t end;
    std::string field;
    bool trimmed;
};

struct Setting {
    bench::TempDatabase database{bench::WithDemoUser()};
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    VTL_DB_WD context;
    std::string text;
    std::vector<Call> calls;
    bool ready = false;

    Setting() {
        database.Exec("CREATE TABLE FORM20 (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, "
                      "IDENT VARCHAR(20), REVISION VARCHAR(4), TITLE VARCHAR(80), "
                      "DESCRIPTION VARCHAR(255), OWNER VARCHAR(30), OWNER_GROUP VARCHAR(30), "
                      "MATERIAL VARCHAR(40), WEIGHT DECIMAL(10,3), PRICE DECIMAL(10,2), "
                      "CREATED DATETIME, STATUSKEY VARCHAR(10), FILE_NAME VARCHAR(64), "
                      "PROJECT VARCHAR(40), CUSTOMER VARCHAR(40), SUPPLIER VARCHAR(40), "
                      "DRAWING_NO VARCHAR(20), SHEET VARCHAR(4), SCALE VARCHAR(10), "
                      "REMARK VARCHAR(200));"
                      "INSERT INTO FORM20 VALUES (1, 'D-100234', 'C', 'Pump housing', "
                      "'Cast housing of the feed pump, machined', 'ANNA', 'TECH', 'GG-25', "
                      "12.345, 399.50, '2009-01-14 10:30:00', '00003', 'd100234c.dwg', "
                      "'Feed pump', 'Water works', 'Foundry', 'Z-4711', '1', '1:2', "
                      "'released for production');");
        const std::string etc = std::filesystem::path(database.setup.ini_file).parent_path();
        session->SetStartOptions(("-DVTLETC='" + etc + "'").c_str());
        session->SetName(u"DEMO");
        if (session->Login(CComBSTR(std::string_view(database.setup.demo_password))) != 0)
            return;
        CVantrelFolder* folder = session->GetFolderByName("FORM20");
        CComPtr<IVantrelSelection> selection;
        CComPtr<IRecordBuffer> record;
        if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) ||
            FAILED(selection->DoUpdate()) || FAILED(selection->GetRecordAt(0, &record)) ||
            record == nullptr)
            return;
        context.setCU(session.p);
        context.setIRecordBuffer(record);

        // Four forms of call in turn, each field twice, with plain text between them.
        static const char* const kForms[] = {"#(%s)", "#(%s:t)", "@%s", "#%s"};
        for (int i = 0; i < kCalls; ++i) {
            const std::string field = kFields[i % kFieldCount];
            text += "Label of the field " + std::to_string(i) + ": ";
            std::string call = kForms[i % 4];
            call.replace(call.find("%s"), 2, field);
            calls.push_back({text.size(), text.size() + call.size(), field, call[0] == '#'});
            text += call;
            text += " and";
        }
        while (text.size() < 2000)
            text += '.';
        ready = true;
    }
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

void SubstRecordList(benchmark::State& state) {
    Setting& s = TheSetting();
    if (!s.ready)
        return state.SkipWithError("no record");
    SubstFuncList& list = s.session->GetSubstFuncListNormal();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Substitute(&s.context, s.text.c_str()));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// The floor: the plain text copied, each call's value asked for and pasted.
std::string hand_written_pass(Setting& s) {
    std::string out;
    out.reserve(s.text.size());
    std::size_t at = 0;
    for (const Call& call : s.calls) {
        out.append(s.text, at, call.start - at);
        char* value = s.context.getFieldValueAt(s.context.getFieldNo(call.field.c_str()));
        if (value != nullptr) {
            std::size_t length = std::strlen(value);
            if (call.trimmed) {
                while (length > 0 && static_cast<unsigned char>(value[length - 1]) <= ' ')
                    --length;
            }
            out.append(value, length);
            str_free(&value);
        }
        at = call.end;
    }
    out.append(s.text, at);
    return out;
}

void SubstRecordHandWritten(benchmark::State& state) {
    Setting& s = TheSetting();
    if (!s.ready)
        return state.SkipWithError("no record");
    for (auto _ : state)
        benchmark::DoNotOptimize(hand_written_pass(s));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(SubstRecordList);
BENCHMARK(SubstRecordHandWritten);

} // namespace

int main(int argc, char** argv) {
    // Both passes give the same text.
    Setting& s = TheSetting();
    if (s.ready && s.session->GetSubstFuncListNormal().Substitute(&s.context, s.text.c_str()) !=
                       hand_written_pass(s)) {
        std::fprintf(stderr, "the list and the hand-written pass differ\n");
        return 1;
    }
    return bench::RunWithRatios(argc, argv, {{"SubstRecordList", "SubstRecordHandWritten", 2.0}});
}
