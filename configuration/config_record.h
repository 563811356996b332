#pragma once
// CConfigRecord: one row of the configuration table bound by column position (QELKEY, PROFILE,
// TYPE, NAME, VALUE, PARENT, the order of SELECT *), refilled by its recordset after every move;
// and the reading and writing of the TYPE letter. A NULL VALUE reads as the empty text; a NAME or
// VALUE longer than its buffer arrives cut, which its status word (adFldTruncated) shows.

#include "platform/ado/record_binding.h"

#include <string>
#include <string_view>

// The element kind of a TYPE text: 0 component ("C", "c"), 1 attribute ("A", "a"), 4 unknown.
int TypeTextToKind(std::string_view typeText);
// The TYPE text of an element kind: "C" for 0, "A" for 1 to 3, "Unknown" for any other.
const char* KindToTypeText(int kind);

class CConfigRecord : public CADORecordBinding {
public:
    std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override;

    double GetKey() const { return m_QELKEY; }
    int GetProfile() const { return m_PROFILE; }
    std::string GetName() const { return m_NAME; }
    // The empty text for NULL.
    std::string GetValue() const;
    double GetParent() const { return m_PARENT; }
    // The kind of the row's TYPE (TypeTextToKind).
    int GetKind() const { return TypeTextToKind(m_TYPE); }
    // How NAME and VALUE arrived: adFldOK, adFldNull, adFldTruncated.
    ULONG GetNameStatus() const { return m_NAMEStatus; }
    ULONG GetValueStatus() const { return m_VALUEStatus; }

private:
    double m_QELKEY = 0;
    LONG m_PROFILE = 0;
    char m_TYPE[2] = {};
    char m_NAME[81] = {};
    char m_VALUE[251] = {};
    double m_PARENT = 0;
    ULONG m_NAMEStatus = 0;
    ULONG m_VALUEStatus = 0;
};
