/*
 * Reads single function declaration records and checks the fields, flags and result code they
 * give. A writer saves one record without header or end record, the reader loads that record, and
 * dbq_read_function takes it apart into a DbqFunctionDecl. A result of 0 does not by itself mean
 * that there is a declaration: skipped ones also give 0 but leave the name empty.
 */
#include "types/dbq_functions.h"

#include "script/vtl_db_wd.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::DbqWriter;

namespace {

struct Read {
    int result;
    DbqFunctionDecl decl;
};

// The declaration of a file holding only the record.
Read ReadDeclaration(const DbqWriter& file) {
    file.Save("decl.dbq");
    DbqReader* reader = dbq_reader_new(std::fopen("decl.dbq", "rb"), nullptr);
    Read read{};
    // The record must be loaded before its fields can be read. If loading fails, its code is
    // returned and the declaration stays empty.
    read.result = dbq_read_record(reader);
    if (read.result == 0) {
        VTL_DB_WD context;
        // The module name is set because the message for a refused declaration begins with it.
        context.setModuleName("decl.dbq");
        read.result = dbq_read_function(reader, context, read.decl);
    }
    dbq_reader_free(reader);
    return read;
}

TEST(DbqFunctions, Declarations) {
    struct Case {
        const char* what;
        DbqWriter file;
        int result;
        const char* name;
        std::vector<std::string> fields; // target, argument, three conditions
        std::uint32_t flags;
    };
    auto decl = [](const std::string& name, const std::string& target, const std::string& arg,
                   const std::string& rights, unsigned version) {
        DbqWriter w;
        w.Function(name, target, arg, rights, version, {"C1", "", "C3"});
        return w;
    };
    // Repeating r adds nothing, so RRRRR gives the same flag value 2 as a single r, while w and x
    // together contribute 0x4004 to 0x4006. Field versions up to 2 are read and 3 gives -6. Only
    // the exact target DBP is refused; DBPX is an ordinary target. The record cut short ends after
    // its name, so the name F is already stored when -5 is returned.
    const Case cases[] = {
        {"rights r,w,x",
         decl("F", "P", "a", "r,w,x", 2),
         0,
         "F",
         {"P", "a", "C1", "", "C3"},
         0x4006},
        {"rights RRRRR", decl("F", "P", "", "RRRRR", 0), 0, "F", {"P", "", "C1", "", "C3"}, 2},
        {"field version 1", decl("F", "P", "", "", 1), 0, "F", {"P", "", "C1", "", "C3"}, 0},
        {"field version 3", decl("F", "P", "", "", 3), -6, "", {"", "", "", "", ""}, 0},
        {"refused", decl("F", "DBP", "fkt(1)", "r", 2), 0, "", {"DBP", "fkt(1)", "", "", ""}, 0},
        {"other target",
         decl("F", "DBPX", "fkt(1)", "r", 2),
         0,
         "F",
         {"DBPX", "fkt(1)", "C1", "", "C3"},
         2},
        {"no target", decl("F", "", "", "r", 2), 0, "", {"", "", "", "", ""}, 0},
        {"no name", decl("", "P", "", "r", 2), 0, "", {"P", "", "", "", ""}, 0},
        {"cut short",
         DbqWriter().Record(106, DbqWriter::U16(2) + DbqWriter::Counted("F")),
         -5,
         "F",
         {"", "", "", "", ""},
         0},
    };
    for (const Case& c : cases) {
        const Read read = ReadDeclaration(c.file);
        EXPECT_EQ(read.result, c.result) << c.what;
        // An empty name is the sign that the declaration is to be passed over, even where the
        // target has been filled in.
        EXPECT_EQ(read.decl.name, c.name) << c.what;
        const std::vector<std::string> fields{read.decl.target, read.decl.argument,
                                              read.decl.conditions[0], read.decl.conditions[1],
                                              read.decl.conditions[2]};
        EXPECT_EQ(fields, c.fields) << c.what;
        EXPECT_EQ(read.decl.flags, c.flags) << c.what;
    }
    // Of all the cases only the refused DBP target writes a line with this code.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 10000), 1);
}

} // namespace
