// The record's element rights: computed from the entity type's rights, the record's OWNER,
// OWNER_GROUP, WORLD_GROUP and RIGHTS fields, the session's role, the replication fields and the
// lock bit, and kept until a field they depend on changes.

#include "base/ansi_case.h"
#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/number_text.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/application_role.h"
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "types/object_model.h"
#include "types/object_rights.h"

namespace {

// Tracing is on when the session's test mask holds all of these bits.
constexpr int kTraceBits = 0x42D;
// Mask of one ten-bit rights group. A record's RIGHTS word packs three such groups, which
// RefreshRights cuts apart with this mask.
constexpr std::uint32_t kAllRights = 0x3FF;
constexpr std::uint32_t kLock = 0x80;

// The field's value as 8-bit text: empty for a value that is not text, null or unreadable.
std::string FieldText(CRecordBuffer& record, const char16_t* name) {
    CComVariant value;
    if (FAILED(record.GetValue(CComVariant(name), &value)) || value.vt != VT_BSTR)
        return std::string();
    return platform::com::BstrToAnsi(value.bstrVal);
}

// The parameters are taken by value because they are upper-cased in place; the caller's strings
// stay as they are.
bool EqualIgnoringCase(std::string a, std::string b) {
    base::ansi_upper(a);
    base::ansi_upper(b);
    return a == b;
}

const char* TrueFalse(bool flag) {
    return flag ? "true" : "false";
}

} // namespace

// Turns a RIGHTS value, stored as text or as a 16- or 32-bit integer, into the rights word. Null,
// empty and other types give 0, a word that grants nothing by itself.
std::uint32_t CRecordBuffer::RightsNumber(const VARIANT& value) {
    switch (value.vt) {
    case VT_BSTR: {
        // A number beyond 32 bits names no rights word; its low bits would grant rights.
        std::uint32_t word = 0;
        word32_from_text(platform::com::BstrToAnsi(value.bstrVal).c_str(), word);
        return word;
    }
    case VT_I4:
        return static_cast<std::uint32_t>(value.lVal);
    case VT_I2:
        // Widened with its sign first, so that a stored -1 gives 0xFFFFFFFF, the same word as a
        // 32-bit -1.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value.iVal));
    default:
        return 0;
    }
}

// Drops the kept result, so that the next RefreshRights computes it again. SetValue calls this
// while it already holds the values lock, so the lock must let the same thread enter again.
void CRecordBuffer::DiscardRights() {
    CritSecGuard values(&m_valuesLock);
    m_rights.reset();
}

// A word held here takes the place of the RIGHTS field in RefreshRights until an empty optional is
// passed. The kept rights were computed from the former word and must go with it.
void CRecordBuffer::HoldRightsWord(std::optional<std::uint32_t> word) {
    CritSecGuard values(&m_valuesLock);
    m_heldRightsWord = word;
    m_rights.reset();
}

// RefreshRights returns no result; a failure shows as a null m_rights. It runs in kernel-rights
// mode too, because the lock bit has to come from the record.
std::uint32_t CRecordBuffer::GetRights() {
    CritSecGuard values(&m_valuesLock);
    const ISession* session = Session();
    const bool kernelRights = session != nullptr && session->HasKernelRights();
    RefreshRights();
    const std::uint32_t rights = m_rights != nullptr ? m_rights->GetUserRights() : 0;
    // All rights are granted in kernel-rights mode and on a type that defines none for the user;
    // the lock bit stays the record's own, since it tells whether the record is locked.
    const std::uint32_t allButLock = kAllRights & ~kLock;
    // Tested before the null check below, so kernel-rights mode gets its rights even when the
    // computation failed: 0x37F, or 0x3FF when the lock bit is set.
    if (kernelRights)
        return allButLock | (rights & kLock);
    // Without a rights object the computation failed: nothing is granted.
    if (m_rights == nullptr)
        return 0;
    return (rights & CObjectRights::kRightsNotSet) != 0 ? allButLock | (rights & kLock) : rights;
}

// Computes the user's rights on this record unless a kept result exists. The steps build on one
// another in acc: record grants, type mask, office role, replication, lock. The lines after a
// failing code assigned to hr rely on that assignment throwing.
void CRecordBuffer::RefreshRights() {
    CritSecGuard values(&m_valuesLock);
    // Number of the step reached; the catch blocks log it to show where the computation stopped.
    int pos = 0;
    try {
        HResultCheck hr;
        pos = 1;
        CVantrelFolder* folder = FolderObject();
        ISession* session = folder ? folder->GetUser() : nullptr;
        if (session == nullptr)
            hr = E_FAIL;
        pos = 2;
        const bool trace = (session->GetTestMask() & kTraceBits) == kTraceBits;
        pos = 3;
        // A kept result counts as valid until DiscardRights or HoldRightsWord resets it, so code
        // that changes a field used below must call one of them.
        if (m_rights != nullptr) {
            pos = 4;
            if (trace) {
                const std::uint32_t kept = m_rights->GetUserRights();
                errplog(13331, "CRecordBuffer::RefreshRights() still valid: pRights=%d (0x%8.8x)",
                        static_cast<int>(kept), kept);
            }
            pos = 5;
            return;
        }

        pos = 6;
        CComBSTR entityType;
        hr = get_EntityType(&entityType);
        CObjectModel* objectModel = session->GetObjectModel();
        if (objectModel == nullptr)
            hr = E_FAIL;
        const std::string typeName = platform::com::BstrToAnsi(entityType);
        const CObjectRights* typeRights = objectModel->GetObjectRights(typeName.c_str());
        if (typeRights == nullptr)
            hr = E_FAIL;
        pos = 7;
        if (trace)
            errplog(13332,
                    "CRecordBuffer::RefreshRights() EType=%s; EntityType-Rights=%d (0x%8.8x)",
                    typeName.c_str(), static_cast<int>(typeRights->GetUserRights()),
                    typeRights->GetUserRights());
        pos = 8;
        // Set before the record's fields are read, so the type's rights are known even if a later
        // step throws. Load asks for them right after its RefreshRights.
        m_entityTypeRights = typeRights;
        pos = 12;

        pos = 20;
        pos = 21;
        const std::string owner = FieldText(*this, u"OWNER");
        pos = 22;
        const std::string ownerGroup = FieldText(*this, u"OWNER_GROUP");
        pos = 24;
        const std::string worldGroup = FieldText(*this, u"WORLD_GROUP");
        pos = 26;
        CComVariant rightsValue;
        // A held word wins even when it is 0, since the test is whether one is held. Without it
        // the field counts, and an unreadable field gives 0.
        const std::uint32_t recordRights =
            m_heldRightsWord                                            ? *m_heldRightsWord
            : SUCCEEDED(GetValue(CComVariant(u"RIGHTS"), &rightsValue)) ? RightsNumber(rightsValue)
                                                                        : 0;
        pos = 28;
        if (trace)
            errplog(13330,
                    "CRecordBuffer::RefreshRights() values from Record: OWNER=%s; OWNER_GROUP=%s; "
                    "WORLD_GROUP=%s; RIGHTS=%d (0x%8.8x);",
                    owner.c_str(), ownerGroup.c_str(), worldGroup.c_str(),
                    static_cast<int>(recordRights), recordRights);

        pos = 29;
        // The type's lock bit is left out, so a lock can come from the record's own word alone.
        const std::uint32_t mask = typeRights->GetUserRights() & ~kLock;
        // Owner, group and world take bits 0-9, 10-19 and 20-29. The word 0x00100C0F gives own
        // 0x00F, grp 0x003 and wld 0x001.
        const std::uint32_t own = recordRights & kAllRights;
        const std::uint32_t grp = (recordRights >> 10) & kAllRights;
        const std::uint32_t wld = (recordRights >> 20) & kAllRights;
        std::uint32_t acc = 0;
        const auto traceStep = [&](const char* as) {
            if (trace)
                errplog(13333, "CRecordBuffer::RefreshRights() Rights=%d (0x%8.8x) (as %s)",
                        static_cast<int>(acc), acc, as);
        };

        pos = 30;
        CComBSTR userName;
        // The owner can gain the lock bit besides the low four bits (0x8F), while group and world
        // add the low four at most. This difference decides the lock step further down.
        if (SUCCEEDED(session->get_Name(&userName)) &&
            EqualIgnoringCase(platform::com::BstrToAnsi(userName), owner))
            acc |= own & 0x8F;
        traceStep("Owner");
        pos = 31;
        if (!ownerGroup.empty() && session->IsInGroup(ownerGroup.c_str()))
            acc |= grp & 0xF;
        traceStep("Owner+Group");
        pos = 32;
        // An empty WORLD_GROUP means everybody, whereas an empty OWNER_GROUP above grants nothing.
        if (worldGroup.empty() || session->IsInGroup(worldGroup.c_str()))
            acc |= wld & 0xF;
        traceStep("Owner+Group+World");
        pos = 33;
        // The low four bits come from the record and the higher ones from the type; if the record
        // granted nothing, the type's mask applies whole. With mask 0x3F, acc 0x03 becomes 0x33
        // and acc 0 becomes 0x3F.
        acc = acc == 0 ? mask : acc | (mask & ~0xFu);
        traceStep("Owner+Group+World & Mask");

        pos = 34;
        const IApplicationRole* role = session->GetApplicationRole();
        const bool office = role != nullptr && role->IsOffice();
        pos = 35;
        // For these types an office role keeps at most the lowest bit. This must follow the mask
        // step, which would otherwise add higher bits again.
        if (office && role->IsEngineeringDocType(typeName.c_str()))
            acc &= 1;
        if (trace)
            traceStep((std::string("Owner+Group+World & Mask & Office(") + TrueFalse(office) + ")")
                          .c_str());

        // Stays negative when the folder has no such field, and the replication check is then
        // skipped.
        LONG originAtField = -1;
        if (m_folder != nullptr &&
            SUCCEEDED(m_folder->GetFieldNo(CComBSTR(u"FILE_ORIG_AT"), &originAtField)) &&
            originAtField >= 0) {
            CComVariant originAt;
            if (SUCCEEDED(GetValue(CComVariant(u"FILE_ORIG_AT"), &originAt)) &&
                originAt.vt != VT_NULL && originAt.vt != VT_EMPTY &&
                SUCCEEDED(originAt.ChangeType(VT_BSTR))) {
                const std::string site = platform::com::BstrToAnsi(originAt.bstrVal);
                const IReplicationState* replication = session->GetReplicationInfo();
                // A record with an origin site is cut to the lowest bit unless the role is at that
                // site and the record has no replication target. Without a role it is cut as well.
                if (!site.empty() && (role == nullptr || !role->IsLocation(site.c_str()) ||
                                      (replication != nullptr && replication->HasFileOrigTo(this))))
                    acc &= 1;
            }
        }
        if (trace)
            traceStep((std::string("Owner+Group+World & Mask & Office(") + TrueFalse(office) +
                       ") & Replicator(true)")
                          .c_str());

        pos = 36;
        // Locks out users who did not get the lock bit as owner. With own 0x8F, wld 0x03 and mask
        // 0x3F, another user's 0x33 becomes 0x81, while the owner's 0xBF stays.
        if ((acc & kLock) == 0 && (own & kLock) != 0)
            acc = (acc & 1) | kLock;
        traceStep("Owner+Group+World & Mask & Office & Replicator & Lock");

        pos = 37;
        if (trace)
            errplog(13339, "CRecordBuffer::RefreshRights() pRights set to %d (0x%8.8x)",
                    static_cast<int>(acc), acc);
        pos = 38;
        // Stored as the last step, so an exception on the way leaves m_rights null and GetRights
        // grants nothing outside kernel-rights mode.
        m_rights =
            std::make_unique<CObjectRights>(recordRights, acc, ownerGroup, owner, worldGroup);
        pos = 99;
    } catch (long) {
        // Steps 6 to 12, the lookup of the entity type's rights, have their own error number. The
        // exception ends here, so callers have to look at m_rights.
        errplog(pos >= 6 && pos <= 12 ? 13334 : 2051,
                "Unhandled Exception in CRecordBuffer::RefreshRights() (%d)", pos);
    } catch (...) {
        errplog(2051, "Unhandled Exception in CRecordBuffer::RefreshRights() (%d)", pos);
    }
}

// A failed computation is not reported as an error: the caller gets S_OK and, outside
// kernel-rights mode, the value 0.
HRESULT CRecordBuffer::get_ElementRights(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = static_cast<LONG>(GetRights());
    return S_OK;
}
