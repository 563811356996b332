#pragma once
// TextRecordTable: a folder's fields and one record in memory, as the text record writers and
// readers see them (ITextRecordFields), and the records a reader gave, one text per field. Used
// by the format tests and the fuzz targets; one thread.

#include "exchange/textrecords/text_record_fields.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TextRecordTable : public ITextRecordFields {
public:
    struct Field {
        std::string name;
        char type;
        int length;
        int decimals;
    };
    explicit TextRecordTable(std::vector<Field> fields);

    int FieldCount() override;
    std::string FieldName(int n) override;
    int FieldLen(int n) override;
    int FieldDec(int n) override;
    char FieldTypeLetter(int n) override;
    int FieldNo(const char* name) override;
    // The value padded to the defined length; none for a field marked unreadable.
    std::optional<std::string> FieldValue(int n) override;
    int SetFieldValue(int n, const char* text) override;
    void ClearRecord() override;

    // The record's values by name (set as given, not padded); an unknown name is ignored.
    void Set(const std::string& name, const std::string& value);
    // The value of the field as set, "" when it was not.
    std::string Get(const std::string& name) const;
    // Values that cannot be read out of the record.
    void MakeUnreadable(const std::string& name);
    // The record as "NAME=value|NAME=value" of the fields set.
    std::string Text() const;

private:
    std::vector<Field> m_fields;
    std::vector<std::optional<std::string>> m_values;
    std::vector<bool> m_unreadable;
};

} // namespace testsupport
