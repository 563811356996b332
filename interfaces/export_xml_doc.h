#pragma once
// IExportXmlDoc: the session's current XML export data document as the rooms below the export
// reach it: a record written as one ROW (its fields under their base-table columns, the extra
// name/value pairs first), and the document's end. The export's writer implements it; the
// session owns the one current document. Used on the session's calling thread only.

#include <map>
#include <string>

struct IRecordBuffer;

class IExportXmlDoc {
public:
    // Extra elements of a ROW, by name in byte order of the names.
    using ExtraFields = std::map<std::string, std::string>;

    virtual ~IExportXmlDoc() = default;
    // One ROW of the record: true when written; false for a null record, or once the file is
    // closed or could not be created. The base form writes a line end after the ROW's start tag
    // and logs a field that cannot be had.
    virtual bool AddrecordBuffer(IRecordBuffer* record, const ExtraFields& extra) = 0;
    virtual bool AddRecordBufferBase(IRecordBuffer* record, const ExtraFields& extra) = 0;
    // Writes the document's closing tags and closes the file: true when every byte reached the
    // file; false (logged with the file and the system's error) when a write failed or the file
    // could not be created.
    virtual bool Close() = 0;
    // Whether the file is open for records (created, and not yet closed).
    virtual bool IsOpen() const = 0;
};
