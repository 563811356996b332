// The XML data document of the export: its head, its rows and its end.
#include "exchange/export_xml_doc.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "dataobjects/vantrel_folder.h"
#include "exchange/export_field_text.h"
#include "exchange/xml_escape_table.h"
#include "exchange/xml_names.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/wyd_field_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Builds an XML document in memory and hands it to a file that takes its final name only on
// commit. The constructor opens the file and queues the head, both row calls go through AddRow,
// and Close adds the end tags and commits. Text collects in m_pending and leaves through Spill,
// while m_open gates the row calls, Close and the destructor. Two failures are remembered rather
// than raised at once: m_writeError for the file and m_unwritable for a value that does not fit
// XML. Close turns either into its false result, so a caller has to check Close as well as the row
// calls.
constexpr int kLogCode = 1011;
// The bytes gathered before they are handed to the file.
constexpr std::size_t kSpillSize = 64 * 1024;

// The local time now as 2009-01-14T08:05:09.
std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    // The result has 19 characters, so the 32-byte buffer leaves room for the terminator. It
    // carries no zone offset.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

std::string EntityType(IRecordBuffer* record) {
    CComBSTR type;
    return SUCCEEDED(record->get_EntityType(&type)) ? type.ToAnsi() : "";
}

// The record as the log names it: "the element <QELKEY> of the type <type>".
std::string RowName(IRecordBuffer* record) {
    CComBSTR key;
    // Only S_OK counts, so any other success code also gives "without a key". This text goes into
    // log lines alone, never into the document.
    const std::string keyText =
        record->Substitute(CComBSTR(u"#(QELKEY)"), &key) == S_OK ? key.ToAnsi() : "";
    return "the element " + (keyText.empty() ? std::string("without a key") : keyText) +
           " of the type " + EntityType(record);
}

} // namespace

CExportXmlDoc::CExportXmlDoc(const char* fileName, ISession* session)
    : m_fileName(fileName != nullptr ? fileName : ""), m_session(session) {
    // A non-zero result is the system's error number. Returning here leaves m_open false, which
    // makes later row calls and Close return false and keeps the destructor from committing.
    if (const int error = m_file.Open(m_fileName.c_str())) {
        errplog(kLogCode, "CExportXmlDoc cannot create %s: %s", m_fileName.c_str(),
                std::strerror(error));
        return;
    }
    m_open = true;
    // A variable that is unset or blank gives an empty value.
    const auto variable = [this](const char* name) {
        const std::string value = m_session != nullptr ? m_session->GetEnvString(name) : "";
        return empty(value.c_str()) ? std::string() : value;
    };
    // The literal stops inside the opened quote of vtl_version. The value is added by WriteValue
    // so that it is escaped, and the next literal begins with the closing quote; vtl_product works
    // the same way.
    m_pending = "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n<QEL_SYSTEMS>\r\n"
                "<VANTREL vtl_version=\"";
    WriteValue(variable("_VTLVER"), "vtl_version");
    m_pending += "\" vtl_date=\"" + Now() + "\" vtl_product=\"";
    WriteValue(variable("ProductHeadline"), "vtl_product");
    m_pending += "\">\r\n<DATA>\r\n";
    Spill(false);
}

CExportXmlDoc::~CExportXmlDoc() {
    // Reached with m_open set only if Close was not called, since Close clears it on success and
    // on failure alike.
    if (m_open)
        Finish();
}

bool CExportXmlDoc::AddrecordBuffer(IRecordBuffer* record, const ExtraFields& extra) {
    return AddRow(record, extra, Form::Record);
}

bool CExportXmlDoc::AddRecordBufferBase(IRecordBuffer* record, const ExtraFields& extra) {
    return AddRow(record, extra, Form::Base);
}

bool CExportXmlDoc::Close() {
    // A second Close, or one after a failed open, ends here with false and leaves the file alone.
    if (!m_open)
        return false;
    if (!m_unwritable.empty()) {
        // A value the document cannot hold would arrive changed: no document, and the export
        // fails.
        m_open = false;
        // Earlier rows may already have been spilled to the file, so dropping m_pending would not
        // be enough; the file itself has to be given up.
        m_file.Abandon();
        errplog(kLogCode, "CExportXmlDoc %s is not written: %s", m_fileName.c_str(),
                m_unwritable.c_str());
        return false;
    }
    m_pending += "</DATA>\r\n</VANTREL>\r\n</QEL_SYSTEMS>";
    if (Finish())
        return true;
    errplog(kLogCode, "CExportXmlDoc cannot write %s: %s", m_fileName.c_str(),
            std::strerror(m_writeError));
    return false;
}

bool CExportXmlDoc::Finish() {
    // The flush must come before the commit, because the end tags and the last rows are usually
    // still in m_pending. Errors from both steps meet in m_writeError, which decides the result.
    Spill(true);
    m_open = false;
    if (const int error = m_file.Commit())
        NoteWriteError(error);
    return m_writeError == 0;
}

bool CExportXmlDoc::AddRow(IRecordBuffer* record, const ExtraFields& extra, Form form) {
    const bool base = form == Form::Base;
    // Element names are unique per row, not per document, so the set starts empty for each record.
    m_written.clear();
    if (record == nullptr) {
        errplog(kLogCode, "%s",
                base ? "CExportXmlDoc::AddRecordBufferBase pRecBuf is 0"
                     : "CExportXmlDoc::AddrecordBuffer Invalid Argument precbuf is 0");
        return false;
    }
    if (!m_open)
        return false;
    // Lets WriteValue name the record when a value cannot be written. The pointer is not owned and
    // is reset once the row is finished, so it does not outlive the call.
    m_row = record;
    WriteRowStart(record, form);
    for (const auto& [name, value] : extra)
        WriteExtraField(name, value);

    // Without its folder the row can neither map its fields nor name its tables: it keeps the
    // extra pairs and is closed, so that the document stays well-formed.
    CComPtr<IVantrelFolder> face;
    CVantrelFolder* folder = nullptr;
    if (SUCCEEDED(record->get_Folder(&face)))
        folder = CVantrelFolder::FromInterface(face);
    if (folder == nullptr) {
        errplog(kLogCode, "CExportXmlDoc::AddRecordBufferBase cannot retrieve folder");
    } else {
        LONG count = 0;
        if (FAILED(record->get_FieldCount(&count))) {
            errplog(kLogCode, "%s",
                    base ? "CExportXmlDoc::AddRecordBufferBase record has no fields"
                         : "CExportXmlDoc::AddrecordBuffer Recordbuffer has empty fieldcount");
            // The field loop is skipped, but the table list and the end tag are still written.
            count = 0;
        }
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IWydField> field;
            if (FAILED(record->GetField(CComVariant(i), &field)) || field == nullptr) {
                if (base)
                    errplog(kLogCode,
                            "CExportXmlDoc::AddRecordBufferBase error in getting field no %d",
                            static_cast<int>(i));
                // A field that cannot be fetched costs only itself; the rest of the row goes on.
                // Only the Base form logs it.
                continue;
            }
            WriteFieldOfRecord(field, folder);
        }
        std::vector<std::string> tables;
        // The list must be non-empty before front() is used. Tables A, B and C give "A,B,C", and a
        // single table gives its name without a comma.
        if (folder->GetTableNames(tables) > 0) {
            std::string joined = tables.front();
            for (std::size_t i = 1; i < tables.size(); ++i)
                joined += "," + tables[i];
            WriteField("QEL_EXP_TABLES", joined, "");
        }
    }
    m_pending += "</ROW>\r\n";
    m_row = nullptr;
    // Spilling only between rows means m_pending can grow past 64 KB by the size of a row.
    Spill(false);
    // True says that the row element was added, not that each field was written or that the file
    // accepted the bytes; write errors show up in Close.
    return true;
}

void CExportXmlDoc::WriteRowStart(IRecordBuffer* record, Form form) {
    m_pending += "<ROW";
    // The element type's row attributes, substituted for the record: written only when they read
    // as attributes, since the text may hold record values.
    CComBSTR attributes;
    if (record->Substitute(CComBSTR(u"#(ETYPE XmlRowAttribs)"), &attributes) == S_OK) {
        const std::string text = attributes.ToAnsi();
        if (!text.empty()) {
            if (IsXmlAttributeText(text))
                m_pending += " " + text;
            else
                errplog(kLogCode,
                        "CExportXmlDoc: the XmlRowAttribs of the element type %s are no XML "
                        "attributes; the row is written without them",
                        EntityType(record).c_str());
        }
    }
    // The Base form breaks the line after the start tag, whereas in the Record form the first
    // element follows on the same line.
    m_pending += form == Form::Base ? ">\r\n" : ">";
}

void CExportXmlDoc::WriteValue(std::string_view value, std::string_view what) {
    try {
        // A false answer does not stop the row. It is logged each time, but only the first is kept
        // in m_unwritable, which later makes Close abandon the document.
        if (!AppendXmlValue(m_pending, value)) {
            const std::string unwritable =
                "the field " + std::string(what) + " of " +
                (m_row == nullptr ? "the document's head" : RowName(m_row)) +
                " holds bytes that XML cannot hold";
            errplog(kLogCode, "CExportXmlDoc::WriteValue %s", unwritable.c_str());
            if (m_unwritable.empty())
                m_unwritable = unwritable;
        }
    } catch (...) {
        errplog(kLogCode, "CExportXmlDoc::WriteValue unhandled exception");
    }
}

// Only the value is escaped. Name and attributes go in as they are, so callers must pass a checked
// name or a fixed one such as QEL_EXP_TABLES.
void CExportXmlDoc::WriteField(std::string_view name, std::string_view value,
                               std::string_view attributes) {
    try {
        m_pending += '<';
        m_pending += name;
        if (!attributes.empty()) {
            m_pending += ' ';
            m_pending += attributes;
        }
        m_pending += '>';
        WriteValue(value, name);
        m_pending += "</";
        m_pending += name;
        m_pending += ">\r\n";
    } catch (...) {
        errplog(kLogCode, "CExportXmlDoc::WriteField unhandled exception");
    }
}

// Unlike a record's field, an extra pair with an empty value still gets its element and so claims
// the name for the row.
void CExportXmlDoc::WriteExtraField(const std::string& name, const std::string& value) {
    if (m_written.contains(name))
        return;
    if (!IsXmlName(name)) {
        errplog(kLogCode, "CExportXmlDoc: \"%s\" is no XML name; its element is not written",
                name.c_str());
        return;
    }
    WriteField(name, value, "");
    m_written.insert(name);
}

void CExportXmlDoc::WriteFieldOfRecord(IWydField* field, CVantrelFolder* folder) {
    CComBSTR name;
    if (FAILED(field->get_Name(&name))) {
        errplog(kLogCode, "CExportXmlDoc::WriteField cannot get fieldname");
        return;
    }
    const std::string fieldName = name.ToAnsi();
    CComVariant value;
    if (FAILED(field->get_value(&value))) {
        errplog(kLogCode, "CExportXmlDoc::WriteField cannot get value of field %s",
                fieldName.c_str());
        return;
    }
    LONG type = 0;
    if (FAILED(field->get_Type(&type))) {
        errplog(kLogCode, "CExportXmlDoc::WriteField cannot get type of field %s",
                fieldName.c_str());
        return;
    }
    // The skip list is matched against the field's own name, before it is mapped to a column.
    if (IsXmlSkippedField(std::u16string_view(name.m_str, name.Length())))
        return;
    const std::string text = ExportFieldText(value, type);
    CComBSTR column;
    // A field without a base-table column is left out silently, as this is not treated as an
    // error.
    if (!folder->MapFieldToBaseTable(name, column))
        return;
    // An empty text returns before the name is recorded. If two fields map to the same column and
    // the first is empty, the second can still supply the value.
    if (text.empty())
        return;
    // The first writer of a name in a row wins: the extra pairs, then the earlier field.
    const std::string columnName = column.ToAnsi();
    if (m_written.contains(columnName))
        return;
    if (!IsXmlName(columnName)) {
        errplog(kLogCode, "CExportXmlDoc: \"%s\" is no XML name; its element is not written",
                columnName.c_str());
        return;
    }
    WriteField(columnName, text, "");
    m_written.insert(columnName);
}

void CExportXmlDoc::Spill(bool flush) {
    // With 65,535 bytes pending nothing happens; from 65,536 on, or with flush, the text is handed
    // over.
    if (m_pending.size() < kSpillSize && !flush)
        return;
    if (m_writeError == 0 && !m_pending.empty())
        if (const int error = m_file.Write(m_pending))
            NoteWriteError(error);
    // Cleared even when the write failed or was skipped after an earlier error, so a long export
    // does not pile up text that can no longer be written.
    m_pending.clear();
}

void CExportXmlDoc::NoteWriteError(int error) {
    // Later errors do not replace the first, so the log line in Close names the failure that came
    // first.
    if (m_writeError == 0)
        m_writeError = error;
}
