#pragma once
// The record fields the replication support reads: a field as text, and keys as numbers written
// by the system (never a field's own text), so that a key can stand in a criterion and two keys
// compare whatever form their source gave them. Any thread.

#include <string>
#include <string_view>

struct IRecordBuffer;

namespace jobs {

// The field's value as text: empty for a null record, a missing or unreadable field, NULL or a
// value without a text form.
std::u16string RecordFieldText(IRecordBuffer* record, const char16_t* field);
// The record's QELKEY as KeyNumberText writes it; empty when it holds no number.
std::u16string RecordKeyText(IRecordBuffer* record);
// A decimal number ("-", digits, one "." and digits, blanks around) written in its shortest
// plain decimal form ("1001", "1001.5"); empty for any other text.
std::u16string KeyNumberText(std::u16string_view text);

} // namespace jobs
