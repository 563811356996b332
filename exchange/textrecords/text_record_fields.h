#pragma once
// ITextRecordFields: what the text record writers and readers see of a folder's fields and of
// the one record they write out or fill. The public functions give them a script context's
// record (exchange/textrecords/context_fields.h); the format tests and fuzz targets a field table
// in memory. One thread uses an object at a time.

#include <optional>
#include <string>

class ITextRecordFields {
public:
    // The number of fields, -1 without a folder.
    virtual int FieldCount() = 0;
    // The field's name, its defined length, its decimals and its type letter ('N', 'D' or 'C');
    // "", -1, -1 and '\0' for no such field.
    virtual std::string FieldName(int n) = 0;
    virtual int FieldLen(int n) = 0;
    virtual int FieldDec(int n) = 0;
    virtual char FieldTypeLetter(int n) = 0;
    // The number of the field of that name (compared without regard to case), -1 when none.
    virtual int FieldNo(const char* name) = 0;
    // The record's value padded with blanks to the defined length (dates YYYYMMDD), whole when
    // it is longer; none when it cannot be read.
    virtual std::optional<std::string> FieldValue(int n) = 0;
    // Sets the value (a blank text stores an empty value): 0 or -1.
    virtual int SetFieldValue(int n, const char* text) = 0;
    // Empties the record before the next one is read into it.
    virtual void ClearRecord() = 0;

protected:
    ~ITextRecordFields() = default;
};
