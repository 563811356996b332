// The XML export beside its floor, on one database file in the same run: "___WriteQelXml" over a
// map of 10,000 records of a folder of 20 fields (texts, numbers, dates), each record read by its
// record id and handed to a record function that writes it with "___RecordBuffer writeXml
// __CURRENT__", the logged-in demo user's session doing the work. The floor: the same rows read
// with one statement of the data-access layer and written with pugixml (a DOM of one ROW per
// record, an element per non-null field, then save_file). For information, the reads alone: the
// same records read by their record ids through the folder, as the export reads them. The wall
// and CPU ratios are printed at the end (goal of the export at most 3x). The count of records may
// be set by VANTREL_BENCH_RECORDS (for a quick run).
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "dataobjects/vantrel_folder.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "tools/server_connection.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records of the table: VANTREL_BENCH_RECORDS when it is a positive number, else 10,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 10000);
    return count;
}

// The table X of 20 fields: the key, eight texts, six numbers and five dates.
struct Database : bench::TempDatabase {
    Database() : TempDatabase(bench::WithDemoUser()) {
        Exec("CREATE TABLE X (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, T1 VARCHAR(40), T2 "
             "VARCHAR(40), T3 VARCHAR(40), T4 VARCHAR(40), T5 VARCHAR(80), T6 VARCHAR(80), T7 "
             "VARCHAR(80), T8 VARCHAR(200), N1 INT, N2 INT, N3 DECIMAL(10,2), N4 DECIMAL(12,3), "
             "N5 DECIMAL(18,5), N6 INT, D1 DATETIME, D2 DATETIME, D3 DATETIME, D4 DATETIME, D5 "
             "DATETIME);"
             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
             std::to_string(RecordCount()) +
             ") INSERT INTO X SELECT i, 'text ' || i, 'Pump & Valve', 'second text', 'x', "
             "'a longer text of ' || i, 'Graefe', NULL, 'the eighth text with some words "
             "in it', i, i * 2, i * 0.25, i * 0.125, i + 0.5, 7, '2009-01-14 10:30:00', "
             "'2008-11-03 14:30:00', '2020-02-29 00:00:00', NULL, '1999-12-31 23:59:59' FROM k;");
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// The record function of the export: the record into the current document.
class WriteRecord : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char*, const char*) override {
        return CallPublic(context, "___RecordBuffer", "writeXml __CURRENT__", nullptr);
    }
};

const std::string& OutputFile(const char* name) {
    static std::map<std::string, std::string> files;
    std::string& file = files[name];
    if (file.empty())
        file = (TheDatabase().folder / name).string();
    return file;
}

// The logged-in session with the record function, and the record ids of every record of X.
struct Export {
    CComPtr<CVANTRELUser> session;
    CVantrelFolder* folder = nullptr;
    std::vector<LONG> ids;
};

bool Prepare(Export& made) {
    made.session = bench::LoggedInDemoSession(TheDatabase().setup);
    if (made.session == nullptr)
        return false;
    auto function =
        std::make_unique<WriteRecord>(made.session->GetInternalFunctions(), "WriteXMLRecord", 0);
    if (made.session->GetInternalFunctions()->add(function.get()) != 0)
        return false;
    function.release();
    made.folder = made.session->GetFolderByName("X");
    CComPtr<IVantrelSelection> all;
    LONG count = 0;
    if (made.folder == nullptr || FAILED(made.folder->CreateSelection(&all)) ||
        FAILED(all->DoUpdate()) || FAILED(all->get_Count(&count)) || count != RecordCount())
        return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (FAILED(all->GetRecId(i, &id)))
            return false;
        made.ids.push_back(id);
    }
    return true;
}

void WriteQelXml(benchmark::State& state) {
    Export made;
    if (!Prepare(made))
        return state.SkipWithError("no session or records");
    // The map of every record id, made before the clock runs.
    INamedMaps* maps = made.session->GetNamedMaps();
    maps->Create("ALL");
    for (const LONG id : made.ids)
        maps->SetValue("ALL", std::to_string(id), "X 0");
    VTL_DB_WD context;
    context.setCU(made.session.p);
    const std::string argument = "ALL \"" + OutputFile("export.xml") + "\" WriteXMLRecord";
    for (auto _ : state) {
        if (made.session->CallInternalFunction(&context, "___WriteQelXml", argument.c_str(),
                                               nullptr) != 0)
            return state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

void FolderReads(benchmark::State& state) {
    Export made;
    if (!Prepare(made))
        return state.SkipWithError("no session or records");
    for (auto _ : state) {
        for (const LONG id : made.ids) {
            CComPtr<IRecordBuffer> record;
            if (made.folder->GetRecordAtRecId(id, &record) != S_OK || record == nullptr)
                return state.SkipWithError("read failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

void PugixmlFloor(benchmark::State& state) {
    _ConnectionPtr connection = tools::OpenServerConnection(TheDatabase().setup);
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_node data =
            document.append_child("QEL_SYSTEMS").append_child("VANTREL").append_child("DATA");
        _RecordsetPtr rows = connection->Execute(CComBSTR(u"SELECT * FROM X"), nullptr, adCmdText);
        FieldsPtr fields = rows->GetFields();
        const LONG columns = fields->GetCount();
        std::vector<FieldPtr> field;
        std::vector<std::string> names;
        for (LONG i = 0; i < columns; ++i) {
            field.push_back(fields->GetItem(CComVariant(i)));
            names.push_back(field.back()->GetName().ToAnsi());
        }
        for (; !rows->GetEOF(); rows->MoveNext()) {
            pugi::xml_node row = data.append_child("ROW");
            for (LONG i = 0; i < columns; ++i) {
                CComVariant value = field[i]->GetValue();
                if (value.vt == VT_NULL || value.vt == VT_EMPTY ||
                    FAILED(value.ChangeType(VT_BSTR)))
                    continue;
                row.append_child(names[i].c_str())
                    .text()
                    .set(platform::com::AnsiToUtf8(platform::com::BstrToAnsi(value.bstrVal))
                             .c_str());
            }
        }
        if (!document.save_file(OutputFile("floor.xml").c_str()))
            return state.SkipWithError("not saved");
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

BENCHMARK(PugixmlFloor)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteQelXml)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderReads)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"WriteQelXml/iterations:3", "PugixmlFloor/iterations:3", 3.0},
                                 {"FolderReads/iterations:3", "PugixmlFloor/iterations:3", 0}});
}
