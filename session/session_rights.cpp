// The rights-setting of a record: its owner, owner group, world group and rights word, each
// allowed by its own right of the user on the record's entity type.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "dataobjects/record_buffer.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"
#include "types/object_rights.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Right bits of the user's rights on an entity type.
constexpr std::uint32_t kOwnerRight = 0x10;
constexpr std::uint32_t kGroupRight = 0x20;
constexpr std::uint32_t kRightsRight = 0x40;
constexpr std::uint32_t kAllRights = 0x3FF;

constexpr int kCodeSubstitutesToNothing = 3790;

bool Given(const char* text) {
    return text != nullptr && *text != '\0';
}

// The value a name text gives the field: its substitution in the context, else the text itself
// when it holds nothing to substitute. Empty (logged) when a text with "$", "#" or "@" comes out
// empty, so the field is left.
std::string NameValue(VTL_DB_WD& context, const char* text, const char* what) {
    const std::unique_ptr<char, void (*)(char*)> substituted(
        heap_text_failure_as_none(context.substitute(text)), [](char* p) { str_free(&p); });
    if (substituted && *substituted.get() != '\0')
        return substituted.get();
    if (std::strpbrk(text, "$#@") == nullptr)
        return text;
    errplog(kCodeSubstitutesToNothing,
            "(%s) setRights(): Error, invalid %s: %s (->substitutes to nothing)",
            context.getFolderName(), what, text);
    return std::string();
}

// The default rights word of the record's entity type; 0 without an object model.
std::uint32_t DefaultRightBits(VTL_DB_WD& context) {
    CObjectModel* objectModel = context.getOM();
    if (objectModel == nullptr)
        return 0;
    char* entityType = context.getEntityType();
    const std::uint32_t bits =
        objectModel->GetObjectRights(entityType ? entityType : "")->GetDefaultRightBits();
    str_free(&entityType);
    return bits;
}

} // namespace

int CVANTRELUser::setRights(VTL_DB_WD* context, const char* owner, const char* ownerGroup,
                            const char* worldGroup, std::uint32_t setMask,
                            std::uint32_t clearMask) {
    try {
        if (context == nullptr)
            return -1;
        const bool kernelRights = HasKernelRights();
        const std::uint32_t rights =
            kernelRights ? kAllRights : static_cast<std::uint32_t>(context->getTypeRights());
        const bool masks = setMask != 0 || clearMask != 0;
        if (Given(owner) && (rights & kOwnerRight) == 0)
            return 1;
        if ((Given(ownerGroup) || Given(worldGroup)) && (rights & kGroupRight) == 0)
            return 2;
        if (masks && (rights & kRightsRight) == 0)
            return 3;

        const struct {
            const char* field;
            const char* text;
            const char* what;
        } names[] = {{"OWNER", owner, "OwnerName"},
                     {"OWNER_GROUP", ownerGroup, "GroupName"},
                     {"WORLD_GROUP", worldGroup, "GroupName"}};
        for (const auto& name : names) {
            if (!Given(name.text))
                continue;
            const std::string value = NameValue(*context, name.text, name.what);
            if (!value.empty() && context->setFieldValue(name.field, value.c_str()) != 0)
                return 4;
        }

        if (masks) {
            CComVariant stored;
            IRecordBuffer* record = context->getIRecordBuffer();
            std::uint32_t word = 0;
            // Read as a decimal text, whatever number type the column gives.
            if (record != nullptr && SUCCEEDED(record->GetValue(CComVariant(u"RIGHTS"), &stored)) &&
                SUCCEEDED(stored.ChangeType(VT_BSTR)))
                word = CRecordBuffer::RightsNumber(stored);
            if (word == 0)
                word = DefaultRightBits(*context);
            word = (word | setMask) & ~clearMask;
            // The column holds a signed 32-bit number.
            const std::string text = std::to_string(static_cast<std::int32_t>(word));
            if (context->setFieldValue("RIGHTS", text.c_str()) != 0)
                return 4;
        }

        // A caller that raised kernel rights writes the record itself.
        if (kernelRights)
            return 0;
        const KernelRights write(GetKernelRightsCounter());
        return context->updateRecord();
    } catch (...) {
        return -1;
    }
}

bool CVANTRELUser::HasKernelRights() const {
    return m_kernelRightsCounter.load() != 0;
}
