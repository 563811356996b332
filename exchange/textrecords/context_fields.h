#pragma once
// ContextFields: the fields and the record of a script context (VTL_DB_WD) as the text record
// writers and readers see them. It clears the record through "___RecordBuffer" with
// "Init __CURRENT__", called by name in the context. The context must outlive it; one thread.

#include "exchange/textrecords/text_record_fields.h"

struct VTL_DB_WD;

class ContextFields : public ITextRecordFields {
public:
    explicit ContextFields(VTL_DB_WD& context) : m_context(context) {}

    int FieldCount() override;
    std::string FieldName(int n) override;
    int FieldLen(int n) override;
    int FieldDec(int n) override;
    char FieldTypeLetter(int n) override;
    int FieldNo(const char* name) override;
    std::optional<std::string> FieldValue(int n) override;
    int SetFieldValue(int n, const char* text) override;
    void ClearRecord() override;

private:
    VTL_DB_WD& m_context;
};
