#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "types/object_model.h"

#include <cstdint>
#include <cstring>
#include <new>

int CVANTRELUser::DispatchFunction(VTL_DB_WD* context, const char* name, const char* argument,
                                   const char* text) {
    // The answer of a function list that does not know the name.
    constexpr int kNoDispatch = -117;
    return m_objectModel ? m_objectModel->CallFunction(context, name, argument, text) : kNoDispatch;
}

bool CVANTRELUser::FunctionExists(VTL_DB_WD* context, const char* name) {
    return m_objectModel != nullptr && m_objectModel->FunctionExists(context, name);
}

std::string CVANTRELUser::GetProductInfo(int id) const {
    switch (id) {
    case 3:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.7";
    case 13:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.5";
    case 113:
        return "SOFTWARE\\Talvenor\\Quendarix\\5.0";
    case 1113:
        return "SOFTWARE\\Talvenor\\Quendarix\\4.0";
    case 6:
        return "QuendarixConfigEditor:{5FAAD61F-A0B9-4E3A-9A57-62B0C34127B6}";
    case 7:
        return "Version 5.3.0.0";
    default: {
        // The headline, the version text, the executable path and the product name are the
        // error log's product texts; they are kept in one place.
        std::string text;
        return product_info(text, id);
    }
    }
}

int CVANTRELUser::GetDBTraceFlags() const {
    // The flags this thread read last, with the generation of the dictionary before the read. A
    // generation belongs to one state of one dictionary and never comes back, so while the
    // environment keeps it the copy is its value; a read that met a later state is kept under a
    // generation that is already gone.
    thread_local std::uint64_t readGeneration = 0;
    thread_local int readFlags = 0;
    const std::uint64_t generation = m_environment.generation();
    if (generation != readGeneration) {
        readFlags = m_environment.getInt("_DB_TRACE_", 0);
        readGeneration = generation;
    }
    return readFlags;
}

void CVANTRELUser::SetIniFile(std::unique_ptr<IniFile> ini) {
    IniFile* replaced = m_iniFile.get();
    m_iniFile = std::move(ini);
    if (replaced != nullptr && m_databaseAccessItem.GetIniFile() == replaced)
        m_databaseAccessItem.SetIniFile(m_iniFile.get());
}

CConnectionList& CVANTRELUser::GetConnectionHandles() {
    return m_databaseAccessItem.GetConnectionList(this);
}

void CVANTRELUser::SetUserID(const char16_t* userId) {
    m_userID = platform::com::WideToAnsi(userId ? std::u16string_view(userId) : u"");
    const std::string assignment = "USERID=" + m_userID;
    // The variable is read-only for scripts; the session itself may change it.
    m_environment.setForce(assignment.c_str(), 6);
    m_environment.setReadonlyVar("USERID", 6);
}

std::string CVANTRELUser::GetUtexText(const char* id) const {
    if (empty(id))
        return "empty Utex-Id";
    const char* key = std::strncmp(id, "#Tx", 3) == 0  ? id + 3
                      : std::strncmp(id, "Tx", 2) == 0 ? id + 2
                                                       : id;
    const char* text = m_texts.GetText(key);
    return text ? text : id;
}

LastCreatedProcess* CVANTRELUser::GetLastCreatedProcess() {
    std::lock_guard lock(m_lastCreatedProcessMutex);
    if (!m_lastCreatedProcess)
        m_lastCreatedProcess.reset(new (std::nothrow) LastCreatedProcess(&m_environment));
    return m_lastCreatedProcess.get();
}
