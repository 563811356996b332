#pragma once
// IVantrelUser, the dual interface of a logged-in session towards the client, with the
// configuration parts it selects (CONFIGTYPE) and its dispatch ids. Implemented by the session
// (class VantrelUser, which clients cannot create); "long" is a 32-bit signed integer.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"

struct IConfigurationComponent;
struct IRecordBuffer;
struct IUserInteraction;
struct IVantrelApplication;
struct IVantrelFolder;

// {CFE91F9E-36A9-4208-ACE8-088D333FE191}
inline constexpr IID IID_IVantrelUser = {
    0xCFE91F9E, 0x36A9, 0x4208, {0xAC, 0xE8, 0x08, 0x8D, 0x33, 0x3F, 0xE1, 0x91}};

// {A28D3E77-0045-4D51-9EB5-E58071E5B58C}
inline constexpr CLSID CLSID_VantrelUser = {
    0xA28D3E77, 0x0045, 0x4D51, {0x9E, 0xB5, 0xE5, 0x80, 0x71, 0xE5, 0xB5, 0x8C}};

// The parts of the user's configuration profile: Root is the profile component "QEL:vuv"
// itself, the others its children. 0, 11 and every other value are invalid.
enum CONFIGTYPE : LONG {
    CONFIGTYPE_None = 0,
    CONFIGTYPE_Root = 1,
    CONFIGTYPE_ViewDefinition = 2,
    CONFIGTYPE_Folder = 3,
    CONFIGTYPE_FolderStructure = 4,
    CONFIGTYPE_FileType = 5,
    CONFIGTYPE_FileTypeStructure = 6,
    CONFIGTYPE_EntityType = 7,
    CONFIGTYPE_EntityTypeStructure = 8,
    CONFIGTYPE_ApplicationType = 9,
    CONFIGTYPE_ApplicationTypeStructure = 10,
    CONFIGTYPE_Status = 12,
};

// "IVantrelUser Interface". The methods follow IDispatch in their dispatch-id order (1 to 26);
// a [out,retval] pointer receives the answer.
struct IVantrelUser : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelUser;

    virtual HRESULT get_Application(IVantrelApplication** pVal) = 0;
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT GetFolder(BSTR folderName, IVantrelFolder** ppFolder) = 0;
    virtual HRESULT GetConfiguration(CONFIGTYPE Type, IConfigurationComponent** ppComponent) = 0;
    // The text with its dollar references and substitution calls expanded for the session.
    virtual HRESULT Substitute(BSTR inStr, BSTR* outStr) = 0;
    virtual HRESULT Trace(LONG Category, BSTR Name, BSTR Msg) = 0;
    virtual HRESULT SetEnv(BSTR Name, BSTR value) = 0;
    virtual HRESULT GetEnv(BSTR Name, BSTR* value) = 0;
    virtual HRESULT get_ActiveGroup(BSTR* pVal) = 0;
    virtual HRESULT get_AllGroups(BSTR* pVal) = 0;
    virtual HRESULT get_AdditionalGroups(BSTR* pVal) = 0;
    virtual HRESULT get_UserID(BSTR* pVal) = 0;
    virtual HRESULT IsAdmin(VARIANT_BOOL* pRes) = 0;
    virtual HRESULT put_UserInteractionCallback(IUserInteraction* newVal) = 0;
    virtual HRESULT ChangePassword(BSTR oldPwd, BSTR newPwd, LONG* retval) = 0;
    virtual HRESULT ChangeDbPassword(BSTR oldPwd, BSTR newPwd, LONG* retval) = 0;
    virtual HRESULT CheckAccess(BSTR accessType, LONG* retval) = 0;
    virtual HRESULT isConnected(VARIANT_BOOL* pbRetval) = 0;
    virtual HRESULT CallFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                                 LONG* pRetval) = 0;
    virtual HRESULT CallStrFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                                    BSTR* pRetval) = 0;
    virtual HRESULT GetText(BSTR ID, BSTR* Text) = 0;
    virtual HRESULT DbDatasync() = 0;
    virtual HRESULT GetNamedRecord(BSTR RecordName, IRecordBuffer** ppiRec) = 0;
    virtual HRESULT CopyToNamedRecord(IRecordBuffer* pSource, BSTR* newName) = 0;
    virtual HRESULT SetRootRecord(IRecordBuffer* pRec) = 0;
    virtual HRESULT SetParentRecord(IRecordBuffer* pRec) = 0;
};
