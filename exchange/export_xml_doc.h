#pragma once
// CExportXmlDoc: the writer of one XML data document of the export. The constructor creates the
// file and writes the document's head; each record becomes one ROW holding an element per
// non-empty field under its base-table column (extra name/value pairs first, the folder's base
// tables in QEL_EXP_TABLES); Close writes the closing tags. Lines end in CR LF; texts are code
// page 1252 as the declared ISO-8859-1. Every value, name and attribute text written keeps the
// document well-formed: what cannot be written so is left out with a line in the error log
// (1011), and a value holding bytes XML cannot hold (control characters) makes Close fail
// without a document, the element and field named, as the value would arrive changed. A
// document belongs to one session and is used on its calling thread; it takes no lock.

#include "interfaces/export_xml_doc.h"
#include "platform/os/file_writer.h"

#include <set>
#include <string>
#include <string_view>

class CVantrelFolder;
struct ISession;
struct IWydField;

class CExportXmlDoc : public IExportXmlDoc {
public:
    // Starts the new file (an existing one stays as it was until the document takes its place,
    // whole) and writes the declaration, QEL_SYSTEMS, the VANTREL start
    // tag (vtl_version from _VTLVER, vtl_date now, vtl_product from ProductHeadline; the session
    // may be null: both empty) and DATA. A file that cannot be created is logged (1011) with the
    // system's error; the document then writes nothing.
    CExportXmlDoc(const char* fileName, ISession* session);
    // Puts the document in the file's place without the closing tags.
    ~CExportXmlDoc() override;
    CExportXmlDoc(const CExportXmlDoc&) = delete;
    CExportXmlDoc& operator=(const CExportXmlDoc&) = delete;

    bool AddrecordBuffer(IRecordBuffer* record, const ExtraFields& extra) override;
    bool AddRecordBufferBase(IRecordBuffer* record, const ExtraFields& extra) override;
    bool Close() override;
    bool IsOpen() const override { return m_open; }

private:
    enum class Form { Record, Base };

    bool AddRow(IRecordBuffer* record, const ExtraFields& extra, Form form);
    void WriteRowStart(IRecordBuffer* record, Form form);
    // The value through the escapes; what names it in the log line of bytes left out.
    void WriteValue(std::string_view value, std::string_view what);
    void WriteField(std::string_view name, std::string_view value, std::string_view attributes);
    void WriteExtraField(const std::string& name, const std::string& value);
    void WriteFieldOfRecord(IWydField* field, CVantrelFolder* folder);
    // Hands the bytes gathered to the file once there are enough of them, or always (flush).
    void Spill(bool flush);
    // Notes the first failed write with the system's error.
    void NoteWriteError(int error);
    // Puts the document in the file's place: false when a write or that failed.
    bool Finish();

    platform::os::ReplacingFile m_file;
    bool m_open = false;
    std::string m_fileName;
    std::string m_pending;           // bytes not yet handed to the file
    int m_writeError = 0;            // errno of the first failed write, 0 while none failed
    std::set<std::string> m_written; // the element names of the current ROW
    IRecordBuffer* m_row = nullptr;  // the record of the current ROW (not owned), while written
    std::string m_unwritable;        // the first value XML cannot hold; empty while none
    ISession* m_session;             // not owned
};
