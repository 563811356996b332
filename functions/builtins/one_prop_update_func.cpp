// "___OnePropUpdate": the installation's "OnePropUpdate" with rights and attribute opened up.
#include "functions/builtins/one_prop_update_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "dataobjects/record_buffer.h"
#include "functions/builtins/builtin_log.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/com_variant.h"
#include "platform/os/file_info.h"
#include "platform/os/native_path.h"
#include "script/vtl_db_wd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int kNoContext = 3701;
constexpr int kNoFile = 3703;
constexpr int kFileMissing = 3704;
constexpr int kOpening = 3705;
constexpr std::uint32_t kRead = 0x1;
constexpr std::uint32_t kWrite = 0x2;
constexpr std::uint32_t kLock = 0x80;
// R, W and D in the owner, group and default fields.
constexpr std::uint32_t kOpened = 0x7u | (0x7u << 10) | (0x7u << 20);
constexpr const char16_t* kRightsName = u"RIGHTS";

bool ReadsAndWrites(std::uint32_t rights) {
    return (rights & (kRead | kWrite)) == (kRead | kWrite);
}

// The record's rights opened up for one call, held in memory by the record object alone and
// dropped when the object goes: nothing is written, so no other user ever has them and no
// failure can leave them stored.
class RightsOpening {
public:
    RightsOpening(ISession* session, VTL_DB_WD* wd) {
        if (ReadsAndWrites(static_cast<std::uint32_t>(wd->getElementRights())))
            return;
        IRecordBuffer* record = wd->getIRecordBuffer();
        const KernelRights kernel(session->GetKernelRightsCounter());
        CComVariant old;
        void* object = nullptr;
        if (FAILED(record->GetValue(CComVariant(kRightsName), &old)) ||
            FAILED(record->QueryInterface(IID_NULL, &object)) || object == nullptr)
            return; // the rights stay as they are; the call below is refused for them

        m_record = static_cast<CRecordBuffer*>(object);
        m_record->HoldRightsWord(CRecordBuffer::RightsNumber(old) | kOpened);
    }
    RightsOpening(const RightsOpening&) = delete;
    RightsOpening& operator=(const RightsOpening&) = delete;
    ~RightsOpening() {
        if (m_record != nullptr)
            m_record->HoldRightsWord(std::nullopt);
    }

private:
    CRecordBuffer* m_record = nullptr; // the context's record, held by the context
};

// The read-only attribute of the container file cleared for one call and set again when the
// object goes.
class ReadOnlyOpening {
public:
    ReadOnlyOpening(ISession* session, VTL_DB_WD* wd, const std::string& path,
                    const std::string& argument, bool readOnly)
        : m_session(session), m_wd(wd), m_path(path), m_argument(argument) {
        if (!readOnly)
            return;
        m_cleared = platform::os::SetReadOnlyAttribute(path.c_str(), false);
        if (!m_cleared)
            builtins::LogCallLine(kOpening, m_session, m_wd,
                                  "___OnePropUpdate: cannot set FileStatus for file %s (%s)",
                                  path.c_str(), std::strerror(errno));
    }
    ReadOnlyOpening(const ReadOnlyOpening&) = delete;
    ReadOnlyOpening& operator=(const ReadOnlyOpening&) = delete;
    ~ReadOnlyOpening() {
        if (!m_cleared)
            return;
        try {
            Reset();
        } catch (...) {
            builtins::LogCallLine(
                kOpening, m_session, m_wd,
                "___OnePropUpdate: cannot reset the read only flag of file %s (unknown Exception)",
                m_path.c_str());
        }
    }

private:
    void Reset() {
        platform::os::FileData data;
        if (!platform::os::GetFileData(m_path.c_str(), data)) {
            builtins::LogCallLine(
                kOpening, m_session, m_wd,
                "___OnePropUpdate: could not get file-Attributes after calling public "
                "OnePropUpdate(%s) at file %s . Could not set Readonly!",
                m_argument.c_str(), m_path.c_str());
            return;
        }
        if (!platform::os::SetReadOnlyAttribute(m_path.c_str(), true))
            builtins::LogCallLine(kOpening, m_session, m_wd,
                                  "___OnePropUpdate: cannot reset the read only flag of file %s",
                                  m_path.c_str());
    }

    ISession* m_session;
    VTL_DB_WD* m_wd;
    const std::string m_path;
    const std::string m_argument;
    bool m_cleared = false;
};

} // namespace

int COnePropUpdate_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return -1;
    int position = 0;
    try {
        if (wd->getIRecordBuffer() == nullptr) {
            builtins::LogCallLine(kNoContext, session, wd, "___OnePropUpdate: no record context");
            return -1;
        }
        if (wd->getFieldNo("FILE_TYPE") < 0) {
            builtins::LogCallLine(kNoContext, session, wd,
                                  "___OnePropUpdate: no DocumentType context");
            return -1;
        }
        position = 2;
        const CAutoCharPtr container(
            heap_text_failure_as_none(Substitute(wd, "#(DTY:CONTAINER0)")));
        if (empty(container.get())) {
            builtins::LogCallLine(kNoFile, session, wd, "___OnePropUpdate: no file name specified");
            return -3;
        }
        position = 3;
        const auto rights = static_cast<std::uint32_t>(wd->getElementRights());
        if ((rights & kWrite) == 0 && (rights & kLock) != 0) {
            builtins::LogCallLine(kNoFile, session, wd,
                                  "___OnePropUpdate: cannot operate on locked element without "
                                  "write access");
            return -3;
        }
        position = 4;
        const std::string path = platform::os::NativePath(container.get());
        platform::os::FileData data;
        if (!platform::os::GetFileData(path.c_str(), data)) {
            builtins::LogCallLine(kFileMissing, session, wd,
                                  "___OnePropUpdate: no file name specified or file does not "
                                  "exist");
            return -4;
        }
        position = 5;
        const std::string passed = argument != nullptr ? argument : "";
        const RightsOpening openRights(session, wd);
        position = 6;
        const ReadOnlyOpening openFile(session, wd, path, passed,
                                       (data.attributes & platform::os::kAttributeReadOnly) != 0);
        position = 7;
        const auto now = static_cast<std::uint32_t>(wd->getElementRights());
        if (!ReadsAndWrites(now)) {
            builtins::LogCallLine(kOpening, session, wd,
                                  "___OnePropUpdate: public OnePropUpdate not called: access "
                                  "denied (current rights: 0x%X)",
                                  now);
            return -5;
        }
        try {
            VTL_DB_WD nested(*wd);
            return session->DispatchFunction(&nested, "OnePropUpdate", argument, text);
        } catch (...) {
            builtins::LogCallLine(kOpening, session, wd,
                                  "___OnePropUpdate: exception calling public OnePropUpdate(%s) "
                                  "at file %s ",
                                  passed.c_str(), path.c_str());
            return CPublicFuncList::kFunctionThrew;
        }
    } catch (...) {
        builtins::LogCallLine(kOpening, session, wd,
                              "___OnePropUpdate: unhandled Exception at pos %d", position);
        return CPublicFuncList::kFunctionThrew;
    }
}
