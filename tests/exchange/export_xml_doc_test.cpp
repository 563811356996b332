// The XML data document of the export: its rows for both record operations (edge cases as a
// table), a whole document against its expected file and read back, every byte of a value,
// dates, numbers in a German locale and at their limits, the document's head, its end, and the
// records, fields and files it cannot have.
#include "exchange/export_xml_doc.h"

#include "export_fixture.h"
#include "interfaces/wyd_field_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/variant_time.h"
#include "support/log_lines.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "support/thread_locale.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using exporttest::Values;
using testsupport::LogMessages;
using testsupport::ReadFile;

// The bytes of the document before its VANTREL element. The lines end in CR LF, and the comparison
// in the head test is byte for byte, so a change of quotes or blanks shows there.
constexpr const char* kHead = "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n<QEL_SYSTEMS>\r\n";
// Nothing follows the last tag, not even a line break. Rows searches for this text to find where
// the rows stop, so a change to the end of the document also breaks the tests that go through
// Rows.
constexpr const char* kEnd = "</DATA>\r\n</VANTREL>\r\n</QEL_SYSTEMS>";

// Makes a VT_DATE variant by way of SYSTEMTIME. The whole part of the result counts days from 30
// December 1899 and the fraction is the time of day: 2008-11-03 14:30 becomes about 39755.604. The
// tests pass a time to show that it is dropped on export.
CComVariant Date(int year, int month, int day, int hour = 0, int minute = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    CComVariant value;
    value.vt = VT_DATE;
    SystemTimeToVariantTime(&time, &value.date);
    return value;
}

// A date before the year 100.
CComVariant OutOfRange() {
    CComVariant value;
    value.vt = VT_DATE;
    // The lowest day a VT_DATE can stand for is -657434, 1 January 100. This value lies 42566 days
    // before it, and is set as a raw number instead of through Date.
    value.date = -700000.0;
    return value;
}

// VT_NULL is a database null. A default CComVariant would be VT_EMPTY, which is another type, so
// the type is set by hand.
CComVariant Null() {
    CComVariant value;
    value.vt = VT_NULL;
    return value;
}

// The tests give their text as code page 1252 bytes. ReadBack returns the same code page, so a
// value and what was read of it can be compared directly.
CComVariant Text(const std::string& text) {
    return CComVariant(std::string_view(text));
}

// Rows writes to doc.xml each time, replacing the result of the call before. Tests that call
// ReadBack after Rows rely on that file name.
class ExportXmlDoc : public exporttest::ExportOnDatabase {
protected:
    ExportXmlDoc() : ExportOnDatabase(false) {}

    // The rows of one record written by the operation into a new document, between the
    // document's DATA tags.
    std::string Rows(IRecordBuffer* record, const IExportXmlDoc::ExtraFields& extra, bool base) {
        {
            // The inner block destroys the document before the file is read. The check on Close
            // matters because a failed Close leaves an older doc.xml in place, and its rows would
            // then be read as if they were new.
            CExportXmlDoc document("doc.xml", m_session);
            EXPECT_TRUE(base ? document.AddRecordBufferBase(record, extra)
                             : document.AddrecordBuffer(record, extra));
            EXPECT_TRUE(document.Close());
        }
        const std::string text = ReadFile("doc.xml");
        // The 8 is the length of the DATA tag with its CR LF, 6 + 2, so the rows start right
        // behind the line break.
        const std::size_t start = text.find("<DATA>\r\n") + 8;
        const std::size_t end = text.rfind(kEnd);
        // A missing end gives npos and so "(no document)". A document without a single row gives
        // the same, since start then equals end; the head test therefore compares the whole file
        // instead of using Rows.
        return start < end && end != std::string::npos ? text.substr(start, end - start)
                                                       : "(no document)";
    }
    // The text of one element of the first ROW of the document, read back with pugixml and
    // turned into code page 1252; "(none)" when the ROW has no such element.
    static std::string ReadBack(const char* file, const char* element) {
        // pugixml holds text as UTF-8 whatever the encoding of the file, so the value is turned
        // back into code page 1252 before it is compared.
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file);
        EXPECT_TRUE(parsed) << parsed.description();
        // In pugixml a child of a null node is again a null node, so the chain needs no check at
        // each step: a missing ROW ends in "(none)" just as a missing element does.
        const pugi::xml_node node = document.child("QEL_SYSTEMS")
                                        .child("VANTREL")
                                        .child("DATA")
                                        .child("ROW")
                                        .child(element);
        // An element that is there but empty gives "", which keeps it apart from "(none)" for an
        // element that was not written.
        return node ? platform::com::Utf8ToAnsi(node.text().get()) : "(none)";
    }
};

// Each case goes through both operations, which must write the same elements in the same order. A
// field without a value is left out, while an extra pair with an empty value keeps its element.
TEST_F(ExportXmlDoc, RowsOfBothOperations) {
    struct Case {
        const char* what;
        const char* folder;
        Values values;
        IExportXmlDoc::ExtraFields extra;
        const char* elements; // the ROW's content
    };
    const std::string tables = "<QEL_EXP_TABLES>EXPORT_ROWS</QEL_EXP_TABLES>\r\n";
    // Extra pairs are sorted by byte value, so B (0x42) comes before NAME (0x4E) and b (0x62). An
    // extra pair also displaces the record's field of the same name: NAME is written once, as
    // "extra" and not "field". The numbers show the scale of the column, so 1.5 in RATE becomes
    // 1.5000.
    const Case kCases[] = {
        {"a blank", "EXPORT_ROWS", {{"NAME", Text("a b")}}, {}, "<NAME>a&#x20;b</NAME>\r\n"},
        {"markup",
         "EXPORT_ROWS",
         {{"NAME", Text("Tom & Jerry")}},
         {},
         "<NAME>Tom&#x20;&amp;&#x20;Jerry</NAME>\r\n"},
        {"null and empty", "EXPORT_ROWS", {{"NAME", Null()}, {"NOTE", Text("")}}, {}, ""},
        {"extra pair with an empty value", "EXPORT_ROWS", {}, {{"X", ""}}, "<X></X>\r\n"},
        {"fields never exported",
         "EXPORT_ROWS",
         {{"OWNER", Text("demo")}, {"rowguid", Text("{1}")}},
         {},
         ""},
        {"date",
         "EXPORT_ROWS",
         {{"CREATED", Date(2008, 11, 3, 14, 30)}},
         {},
         "<CREATED>2008-11-03</CREATED>\r\n"},
        {"numbers",
         "EXPORT_ROWS",
         {{"PRICE", Text("12.25")}, {"RATE", CComVariant(1.5)}, {"N", CComVariant(-7)}},
         {},
         "<PRICE>12.25</PRICE>\r\n<RATE>1.5000</RATE>\r\n<N>-7</N>\r\n"},
        {"extra pairs first, in byte order",
         "EXPORT_ROWS",
         {{"NAME", Text("field")}},
         {{"b", "2"}, {"B", "1"}, {"NAME", "extra"}},
         "<B>1</B>\r\n<NAME>extra</NAME>\r\n<b>2</b>\r\n"},
        {"view fields under their base-table columns",
         "V_EXPORT",
         {{"TITLE", Text("title")}, {"TEXT2", Text("two")}, {"CONST", Text("x")}},
         {},
         "<NAME>title</NAME>\r\n<DESCRIPTION>two</DESCRIPTION>\r\n"},
        {"names that are no XML names",
         "EXPORT_ROWS",
         {},
         {{"a b", "1"}, {"1x", "2"}, {"ok", "3"}},
         "<ok>3</ok>\r\n"},
    };
    for (const Case& c : kCases) {
        const CComPtr<IRecordBuffer> record = NewRecord(c.folder, c.values);
        ASSERT_NE(record, nullptr) << c.what;
        // The join view writes both of its tables.
        const std::string elements =
            c.elements + (std::string(c.folder) == "V_EXPORT"
                              ? "<QEL_EXP_TABLES>EXPORT_ROWS,EXPORT_MORE</QEL_EXP_TABLES>\r\n"
                              : tables);
        // The two operations differ only in the line break after the opening ROW tag, which the
        // base form writes and the other does not.
        EXPECT_EQ(Rows(record, c.extra, false), "<ROW>" + elements + "</ROW>\r\n") << c.what;
        EXPECT_EQ(Rows(record, c.extra, true), "<ROW>\r\n" + elements + "</ROW>\r\n") << c.what;
    }
    // Each name that is no XML name was logged, once per operation.
    EXPECT_EQ(LogMessages(1011).size(), 4u);
}

TEST_F(ExportXmlDoc, ColumnsThatAreNoXmlNamesAreNotWritten) {
    // The database accepts both names because they are quoted. As XML names they fail for
    // different reasons: "A B" holds a blank and "1X" begins with a digit.
    Run("CREATE TABLE ODD_COLUMNS (K varchar(10) NOT NULL PRIMARY KEY, \"A B\" varchar(10), "
        "\"1X\" varchar(10))");
    const CComPtr<IRecordBuffer> record =
        NewRecord("ODD_COLUMNS", {{"K", Text("k")}, {"A B", Text("a")}, {"1X", Text("b")}});
    EXPECT_EQ(Rows(record, {}, false),
              "<ROW><K>k</K>\r\n<QEL_EXP_TABLES>ODD_COLUMNS</QEL_EXP_TABLES>\r\n</ROW>\r\n");
    // The messages are compared whole and in field order. The valid column K adds none.
    EXPECT_EQ(LogMessages(1011),
              (std::vector<std::string>{
                  "CExportXmlDoc: \"A B\" is no XML name; its element is not written",
                  "CExportXmlDoc: \"1X\" is no XML name; its element is not written"}));
}

TEST_F(ExportXmlDoc, RowAttributesOfTheElementTypeAreSubstitutedForTheRecord) {
    // The #(NAME) part is replaced by the record's NAME, and the rest of the attribute text,
    // single quotes included, is copied as it stands.
    TypeAttributes({{"XmlRowAttribs", "kind=\"#(NAME)\" n='1'"}});
    struct Case {
        const char* name;
        const char* start;
        size_t logged;
    };
    // The second name shows that a value already holding a character reference goes in unchanged:
    // its ampersand begins a reference and is not escaped again.
    const Case kCases[] = {
        {"pump", "<ROW kind=\"pump\" n='1'>", 0},
        {"a&#x20;b", "<ROW kind=\"a&#x20;b\" n='1'>", 0},
        // A record value that would end the attribute, or a bare ampersand: no attributes.
        {"say \"hi\"", "<ROW>", 1},
        {"Tom & Jerry", "<ROW>", 1},
    };
    for (const Case& c : kCases) {
        // The log is removed before each record so that the number of lines belongs to that record
        // alone. It does not matter if the file is not there yet.
        std::remove("errlog.err");
        const CComPtr<IRecordBuffer> record =
            NewRecord("EXPORT_ROWS", {{"NAME", Text(c.name)}, {"ENTITY_TYPE", Text("EXP.ROW")}});
        // Only the opening tag is compared. The expected text ends with the closing bracket, so a
        // plain ROW tag proves that no attributes were written.
        EXPECT_EQ(Rows(record, {}, false).substr(0, std::string(c.start).size()), c.start)
            << c.name;
        const std::vector<std::string> lines = LogMessages(1011);
        // This has to be an ASSERT, because lines[0] is read next and would not exist if nothing
        // had been logged.
        ASSERT_EQ(lines.size(), c.logged) << c.name;
        if (c.logged != 0) {
            EXPECT_NE(lines[0].find("EXP.ROW"), std::string::npos) << lines[0];
        }
    }
}

TEST_F(ExportXmlDoc, ADocumentAsExpectedAndReadBack) {
    // Both variables hold characters that must be escaped in an attribute. The attributes read
    // back further down must give the plain text again.
    m_session->GetEnvironment().put("_VTLVER=5.7 <beta>");
    m_session->GetEnvironment().put("ProductHeadline=Vantrel & Co");
    {
        CExportXmlDoc document("rows.xml", m_session);
        // In code page 1252 the byte 0x80 is the euro sign, which ISO-8859-1 does not have at that
        // place, and 0xE4 is a letter both share. NAME thus tests a character outside the declared
        // encoding as well as one inside it.
        const CComPtr<IRecordBuffer> first =
            NewRecord("EXPORT_ROWS", {{"QELKEY", CComVariant(1)},
                                      {"ENTITY_TYPE", Text("EXP.ROW")},
                                      {"NAME", Text("Pump \x80 \xE4")},
                                      {"RATE", CComVariant(2.5)},
                                      {"CREATED", Date(2009, 1, 14, 8, 5)},
                                      {"OWNER", Text("demo")}});
        EXPECT_TRUE(document.AddrecordBuffer(first, {{"QEL_MARK", "1"}}));
        const CComPtr<IRecordBuffer> second = NewRecord(
            "V_EXPORT", {{"QELKEY", CComVariant(2)}, {"TITLE", Text("Valve")}, {"NOTE", Text("")}});
        // The second record uses the base form, so one document holds rows of both operations.
        EXPECT_TRUE(document.AddRecordBufferBase(second, {}));
        EXPECT_TRUE(document.Close());
    }
    const std::string text = ReadFile("rows.xml");
    // The head carries the time of the run, so WithoutDate takes it out before the comparison with
    // the fixed file.
    EXPECT_EQ(exporttest::WithoutDate(text),
              ReadFile(std::string(EXCHANGE_EXPECTED_DIR) + "/rows.xml"));

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file("rows.xml"));
    const pugi::xml_node vantrel = document.child("QEL_SYSTEMS").child("VANTREL");
    EXPECT_STREQ(vantrel.attribute("vtl_version").value(), "5.7 <beta>");
    EXPECT_STREQ(vantrel.attribute("vtl_product").value(), "Vantrel & Co");
    // The value changes with each run, so only its length is checked.
    EXPECT_EQ(std::string(vantrel.attribute("vtl_date").value()).size(), 19u);
    std::vector<std::string> tables;
    for (const pugi::xml_node row : vantrel.child("DATA").children("ROW"))
        tables.push_back(row.child("QEL_EXP_TABLES").text().get());
    // The second record is one of the join view V_EXPORT.
    EXPECT_EQ(tables, (std::vector<std::string>{"EXPORT_ROWS", "EXPORT_ROWS,EXPORT_MORE"}));
    // ReadBack looks at the first ROW, which is the Pump record and not the Valve record.
    EXPECT_EQ(ReadBack("rows.xml", "NAME"), "Pump \x80 \xE4");
}

// Every byte XML holds comes back as it was. A value with a byte XML cannot hold (a control
// character) would come back changed: the document is not written (one of that name stays as it
// was), and the log names the element and the field.
TEST_F(ExportXmlDoc, EveryByteOfAValueComesBackOrTheDocumentIsNotWritten) {
    std::string kept;
    // Byte 0 is left out. That leaves 224 bytes from 32 to 255 and the three allowed control
    // characters, 227 in all. CR is the hard one: an XML parser turns a raw CR into a line feed,
    // so it comes back only if it was written as a reference.
    for (int b = 1; b < 256; ++b)
        if (b >= 32 || b == '\t' || b == '\n' || b == '\r')
            kept += static_cast<char>(b);
    // Rows is called here only to write doc.xml; its result is not needed.
    Rows(NewRecord("EXPORT_ROWS", {{"NOTE", Text(kept)}}), {}, false);
    EXPECT_EQ(ReadBack("doc.xml", "NOTE"), kept);
    EXPECT_EQ(LogMessages(1011).size(), 0u);
    const std::string before = ReadFile("doc.xml");
    // The bytes sit at the edges of the forbidden ranges: 0x01 is the lowest tested, 0x08 comes
    // just before tab, 0x0B just after line feed and 0x1F just before the blank.
    for (const char byte : {'\x01', '\x08', '\x0B', '\x1F'}) {
        std::remove("errlog.err");
        const CComPtr<IRecordBuffer> record =
            NewRecord("EXPORT_ROWS", {{"NOTE", Text(std::string("a") + byte + "b")}});
        {
            // Rows cannot be used here because it expects Close to succeed.
            CExportXmlDoc document("doc.xml", m_session);
            // Adding the record still returns true. The bad byte makes the document fail only at
            // Close, so a caller must check the result of Close.
            EXPECT_TRUE(document.AddrecordBuffer(record, {}));
            EXPECT_FALSE(document.Close()) << static_cast<int>(byte);
        }
        EXPECT_EQ(ReadFile("doc.xml"), before) << static_cast<int>(byte);
        const std::vector<std::string> lines = LogMessages(1011);
        // One line names the field and a second one says that the document is not written.
        ASSERT_EQ(lines.size(), 2u) << static_cast<int>(byte);
        EXPECT_NE(lines[0].find("the field NOTE of the element "), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("doc.xml is not written"), std::string::npos) << lines[1];
    }

    // A long text passes whole.
    const std::string longText(2000, 'x');
    Rows(NewRecord("EXPORT_ROWS", {{"NOTE", Text(longText)}}), {}, false);
    EXPECT_EQ(ReadBack("doc.xml", "NOTE"), longText);
}

TEST_F(ExportXmlDoc, NumbersWithAPointInEveryLocaleAndDatesWithoutTime) {
    // German writes a decimal comma, so a number formatted by the locale would come out as 1234,50
    // and fail. The object stays alive to the end of the test and so covers all the cases.
    testsupport::ThreadLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the locale de_DE.UTF-8 is installed by scripts/install_deps.sh";
    struct Case {
        const char* field;
        CComVariant value;
        const char* text; // "(none)": no element
    };
    // PRICE has two decimals and RATE four, so -0.125 becomes -0.1250. The cases reach both limits
    // of a LONG and the first and last years a date can have; the year 100 is padded to four
    // digits.
    const Case kCases[] = {
        {"PRICE", CComVariant(1234.5), "1234.50"},
        {"RATE", CComVariant(-0.125), "-0.1250"},
        {"RATE", Text("99999999.9999"), "99999999.9999"},
        {"N", CComVariant(std::numeric_limits<LONG>::max()), "2147483647"},
        {"N", CComVariant(std::numeric_limits<LONG>::min()), "-2147483648"},
        {"PRICE", Text("99999999.99"), "99999999.99"},
        {"CREATED", Date(2008, 11, 3, 14, 30), "2008-11-03"},
        {"CREATED", Date(9999, 12, 31, 23, 59), "9999-12-31"},
        {"CREATED", Date(100, 1, 1), "0100-01-01"},
        // A date before the year 100 has no calendar form here: no element.
        {"CREATED", OutOfRange(), "(none)"},
    };
    for (const Case& c : kCases) {
        Rows(NewRecord("EXPORT_ROWS", {{c.field, c.value}}), {}, false);
        EXPECT_EQ(ReadBack("doc.xml", c.field), c.text) << c.field << " " << c.text;
    }
}

TEST_F(ExportXmlDoc, TheHeadWithoutVariablesAndTheEnd) {
    // An empty variable and one of blanks only both end as an empty attribute. The attributes
    // themselves stay in the head.
    m_session->GetEnvironment().put("_VTLVER=");
    m_session->GetEnvironment().put("ProductHeadline=   ");
    CExportXmlDoc document("doc.xml", m_session);
    EXPECT_TRUE(document.IsOpen());
    // A null record is refused and logged but does not harm the document: the Close below still
    // succeeds.
    EXPECT_FALSE(document.AddrecordBuffer(nullptr, {}));
    EXPECT_FALSE(document.AddRecordBufferBase(nullptr, {}));
    EXPECT_EQ(LogMessages(1011), (std::vector<std::string>{
                                     "CExportXmlDoc::AddrecordBuffer Invalid Argument precbuf is 0",
                                     "CExportXmlDoc::AddRecordBufferBase pRecBuf is 0"}));
    EXPECT_TRUE(document.Close());
    // After Close the document takes no more records, and a second Close returns false. The file
    // read below must not hold this record.
    const CComPtr<IRecordBuffer> record = NewRecord("EXPORT_ROWS", {{"NAME", Text("late")}});
    EXPECT_FALSE(document.AddrecordBuffer(record, {}));
    EXPECT_FALSE(document.AddRecordBufferBase(record, {}));
    EXPECT_FALSE(document.IsOpen());
    EXPECT_FALSE(document.Close());
    const std::string text = exporttest::WithoutDate(ReadFile("doc.xml"));
    // Without rows the DATA tag is followed directly by the end of the document.
    EXPECT_EQ(text, std::string(kHead) +
                        "<VANTREL vtl_version=\"\" vtl_date=\"(now)\" vtl_product=\"\">\r\n"
                        "<DATA>\r\n" +
                        kEnd);
}

TEST_F(ExportXmlDoc, ADocumentDestroyedWithoutCloseEndsAfterItsLastRow) {
    {
        // There is no Close before the block ends. The destructor leaves a file with the rows
        // written so far but without the closing tags, so it is not well-formed XML.
        CExportXmlDoc document("doc.xml", m_session);
        EXPECT_TRUE(document.AddrecordBuffer(NewRecord("EXPORT_ROWS", {}), {}));
    }
    const std::string text = ReadFile("doc.xml");
    const std::string last = "<QEL_EXP_TABLES>EXPORT_ROWS</QEL_EXP_TABLES>\r\n</ROW>\r\n";
    // Without this check a shorter file would make the subtraction below wrap around, as sizes are
    // unsigned.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(ExportXmlDoc, FilesThatCannotBeCreatedOrWritten) {
    {
        // The constructor reports the failure through IsOpen. The calls after it return false
        // without logging again, which is why one line is expected below.
        CExportXmlDoc document("no/such/folder/doc.xml", m_session);
        EXPECT_FALSE(document.IsOpen());
        EXPECT_FALSE(document.AddrecordBuffer(NewRecord("EXPORT_ROWS", {}), {}));
        EXPECT_FALSE(document.Close());
    }
    std::vector<std::string> lines = LogMessages(1011);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CExportXmlDoc cannot create no/such/folder/doc.xml: No such file or "
                        "directory");
    std::remove("errlog.err");
    // A full disk, a failed device or a kill while the document is written: Close tells it, and
    // the old file stays whole, with nothing beside it.
    std::filesystem::create_directory("full");
    // The folder holds this one file only, so any temporary file left behind by a failed write
    // would show in the list of names.
    testsupport::WriteFile("full/doc.xml", "old");
    for (const testsupport::WriteFault& fault : testsupport::WriteFaults()) {
        SCOPED_TRACE(fault.Name());
        EXPECT_TRUE(testsupport::FailsUnder(fault, "full", [] {
            // The document opens even under the fault, and the failure comes out at Close. Callers
            // cannot take a successful IsOpen as a sign that the file will be written.
            CExportXmlDoc full("full/doc.xml", nullptr);
            return full.IsOpen() && !full.Close();
        }));
        EXPECT_EQ(ReadFile("full/doc.xml"), "old");
        EXPECT_EQ(testsupport::NamesIn("full"), std::vector<std::string>{"doc.xml"});
    }
    // The full disk and the failed device each leave a line. The kill leaves none, as the process
    // has no chance to log.
    EXPECT_EQ(LogMessages(1011),
              (std::vector<std::string>{
                  "CExportXmlDoc cannot write full/doc.xml: No space left on device",
                  "CExportXmlDoc cannot write full/doc.xml: Input/output error"}));
}

// A record whose folder is no folder of the server, whose fields cannot all be had, or with a
// further field of another record after its own.
class PartialRecord : public testsupport::RecordDouble {
public:
    // The defaults stand for a record without faults, so a case names only what it breaks. The
    // index -1 matches no field.
    struct Faults {
        bool folder = true;
        bool count = true;
        LONG missingField = -1;
        IRecordBuffer* further = nullptr; // its field NAME follows the record's own
    };
    PartialRecord(IRecordBuffer* real, Faults faults) : m_real(real), m_faults(faults) {}
    HRESULT get_Folder(IVantrelFolder** folder) override {
        return m_faults.folder ? m_real->get_Folder(folder) : E_FAIL;
    }
    HRESULT get_FieldCount(LONG* count) override {
        // The further field is counted here and served by GetField at the index after the record's
        // own fields. The two methods must agree, or the field would never be asked for.
        if (!m_faults.count || FAILED(m_real->get_FieldCount(count)))
            return E_FAIL;
        *count += m_faults.further != nullptr ? 1 : 0;
        return S_OK;
    }
    HRESULT GetField(VARIANT item, IWydField** field) override {
        LONG own = 0;
        m_real->get_FieldCount(&own);
        if (item.lVal == m_faults.missingField)
            return E_FAIL;
        // With n fields of its own, the record answers indexes 0 to n-1 itself and index n from
        // the further record. That index is announced only when a further record is set, so the
        // pointer is not null then.
        if (item.lVal == own)
            return m_faults.further->GetField(CComVariant(u"NAME"), field);
        return m_real->GetField(item, field);
    }
    HRESULT Substitute(BSTR text, BSTR* out) override { return m_real->Substitute(text, out); }
    HRESULT get_EntityType(BSTR* type) override { return m_real->get_EntityType(type); }

private:
    // A plain pointer that holds no reference, like the one in Faults. The test keeps both records
    // alive through its own CComPtr variables.
    IRecordBuffer* m_real;
    Faults m_faults;
};

TEST_F(ExportXmlDoc, RowsOfRecordsWhoseFolderOrFieldsCannotBeHad) {
    const CComPtr<IRecordBuffer> real =
        NewRecord("EXPORT_ROWS", {{"QELKEY", CComVariant(4)}, {"ENTITY_TYPE", Text("EXP.ROW")}});
    const CComPtr<IRecordBuffer> named =
        NewRecord("EXPORT_ROWS", {{"QELKEY", CComVariant(4)}, {"NAME", Text("first")}});
    const CComPtr<IRecordBuffer> further = NewRecord("EXPORT_ROWS", {{"NAME", Text("second")}});
    using Faults = PartialRecord::Faults;
    struct Case {
        const char* what;
        IRecordBuffer* record;
        Faults faults;
        bool base;
        const char* elements;
        std::vector<std::string> lines;
    };
    // The start of the row when folder and field count can be had: the extra pair first, then the
    // key, which is written with five decimals.
    const std::string key = "<X>1</X>\r\n<QELKEY>4.00000</QELKEY>\r\n";
    const std::string tables = "<QEL_EXP_TABLES>EXPORT_ROWS</QEL_EXP_TABLES>\r\n";
    // Without a folder or a field count the record's own fields are lost, but the row is still
    // written and closed. The last two cases show that an empty field does not claim its column:
    // "first" wins over "second", but "second" is written where the earlier NAME has no value.
    const Case kCases[] = {
        {"no folder",
         real,
         {.folder = false},
         false,
         "<X>1</X>\r\n",
         {"CExportXmlDoc::AddRecordBufferBase cannot retrieve folder"}},
        {"no folder, base",
         real,
         {.folder = false},
         true,
         "<X>1</X>\r\n",
         {"CExportXmlDoc::AddRecordBufferBase cannot retrieve folder"}},
        {"no field count",
         real,
         {.count = false},
         false,
         "<X>1</X>\r\n",
         {"CExportXmlDoc::AddrecordBuffer Recordbuffer has empty fieldcount"}},
        {"no field count, base",
         real,
         {.count = false},
         true,
         "<X>1</X>\r\n",
         {"CExportXmlDoc::AddRecordBufferBase record has no fields"}},
        // The second field (ENTITY_TYPE) cannot be had: passed over, logged by the base form.
        {"a field missing", real, {.missingField = 1}, false, "", {}},
        {"a field missing, base",
         real,
         {.missingField = 1},
         true,
         "",
         {"CExportXmlDoc::AddRecordBufferBase error in getting field no 1"}},
        // Of two fields of one column, the earlier with a value is written.
        {"a later field of the same column",
         named,
         {.further = further},
         false,
         "<NAME>first</NAME>\r\n",
         {}},
        {"the earlier field empty",
         real,
         {.further = further},
         false,
         "<ENTITY_TYPE>EXP.ROW</ENTITY_TYPE>\r\n<NAME>second</NAME>\r\n",
         {}},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        PartialRecord record(c.record, c.faults);
        const std::string start = c.base ? "<ROW>\r\n" : "<ROW>";
        // Without the folder the row keeps its extra pairs; without the field count, its tables.
        const std::string elements = !c.faults.folder  ? std::string(c.elements)
                                     : !c.faults.count ? c.elements + tables
                                                       : key + c.elements + tables;
        // The type EXP.ROW gets a plain ROW tag here because this test sets no row attributes for
        // it.
        EXPECT_EQ(Rows(&record, {{"X", "1"}}, c.base), start + elements + "</ROW>\r\n") << c.what;
        // An empty list is a check too: a missing field is passed over without a message by the
        // form that is not the base one.
        EXPECT_EQ(LogMessages(1011), c.lines) << c.what;
    }
}

} // namespace
