#pragma once
// VTL_DB_WD, the working-data context of a script call: the session, the record, folder,
// selection and client view it works on, the entity type it started from, the module whose
// functions run, and the field operations that script functions use instead of the COM
// interfaces. It begins with the ten-byte tag of script/vtl_db_wd_tag.h. One thread uses a
// context at a time (no lock; the reference count is plain). Heap texts handed out are the
// caller's to free with str_free; the interface members hold one COM reference each.

#include "interfaces/substitution_result.h"
#include "script/vtl_db_wd_tag.h"

#include <cstdint>
#include <string>

struct ISession;
class CObjectModel;
class ISubstDocTypes;
class ITypeModel;
class CModuleContainer;
class CDbpPublicFuncList;
struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelSelection;
struct IViewBase;
struct ExprSymbolList;
struct ProcedureList;
struct DllCallbackBlock;

struct VTL_DB_WD {
    // The tag, every pointer and number 0, refCount 1.
    VTL_DB_WD();
    // A child of the source (see copyFrom); a null or untagged source gives a default context.
    VTL_DB_WD(const VTL_DB_WD& source);
    explicit VTL_DB_WD(const VTL_DB_WD* source);
    VTL_DB_WD& operator=(const VTL_DB_WD&) = delete;
    // Frees the texts and releases the four interfaces.
    ~VTL_DB_WD();

    // Back to the state of a new context; texts freed, interfaces released.
    void init();

    // Reference counting of heap contexts (made with new): Release at 0 deletes the context.
    int AddRef();
    int Release();

    IRecordBuffer* getIRecordBuffer() const { return recordBuffer; }
    IVantrelFolder* getIFolder() const { return folder; }
    IVantrelSelection* getISelection() const { return selection; }
    IViewBase* getIView() const { return view; }
    const char* getRootEntity() const { return rootEntity; }
    CModuleContainer* GetActElement() const { return actElement; }
    void SetActElement(CModuleContainer* container) { actElement = container; }
    CModuleContainer* GetBaseApp() const { return baseApp; }
    void SetBaseApp(CModuleContainer* container) { baseApp = container; }
    ISession* getCU() const { return user; }
    void setCU(ISession* session) { user = session; }
    // The session's object model and its document types; null without a session or before the
    // session's login made its object model.
    CObjectModel* getOM() const;
    // The session's object model as the script layer asks it, or null.
    ITypeModel* getTypeModel() const;
    ISubstDocTypes* getDocTypes() const;
    DllCallbackBlock* getDllCallbacks() const { return dllCallbacks; }
    void setDllCallbacks(DllCallbackBlock* block) { dllCallbacks = block; }

    // The text, or "" when it is null or blank.
    const char* getModuleName() const;
    const char* getModuleDesc() const;
    // Replaces the path (null for a null or empty one); returns getModuleName.
    const char* setModuleName(const char* path);
    // Appends a non-blank item in double quotes (after ", " when the list is not empty); returns
    // getModuleDesc.
    const char* addModuleDesc(const char* item);

    // Each setter takes its reference on the new interface before it releases the old one.
    // setIRecordBuffer also takes the record's folder and its entity type as root entity;
    // setIFolder also takes the folder's session when none is set. A new record or folder drops
    // the folder-name cache.
    void setIRecordBuffer(IRecordBuffer* rb);
    void setIFolder(IVantrelFolder* f);
    void setISelection(IVantrelSelection* s);
    void setIView(IViewBase* v);
    // Stores a copy (null for null or empty); the argument may be the current value.
    void setRootEntity(const char* text);

    // rb with a new reference, or a new empty buffer of the folder when rb is null; null when
    // folder is null or the buffer cannot be made.
    static IRecordBuffer* acquireRecordBuffer(IRecordBuffer* rb, IVantrelFolder* folder);
    // rb's folder (with a reference) when rb is set, else folder with a new reference, else null.
    static IVantrelFolder* acquireFolder(IRecordBuffer* rb, IVantrelFolder* folder);

    // Field descriptions through the folder: -1 (null for names) for n < 0 or no folder.
    int getFieldCount();
    char* getFieldName(int n);
    int getFieldLen(int n);
    int getFieldDec(int n);
    // An ADO type code; -1 also for a type of 0.
    int getFieldType(int n);
    // 'N' numbers with decimals, 'D' dates, 'C' everything else (no such field included).
    char getFieldTypeLetter(int n);
    int getFieldNo(const char* name);
    // The field's text as wide as its defined length (dates as YYYYMMDD, NULL as blanks; a
    // number longer than that, or a defined length above kFieldPaddingLimit, gives the value
    // whole); null without a value.
    char* getFieldValueAt(int n);
    // 0 or -1. A blank text stores an empty value. The record's rights decide whether a field
    // may be written (a caller that must write anyway raises kernel rights).
    int setFieldValueAt(int n, const char* text);
    int setFieldValue(const char* name, const char* text);
    // Update, then Load of the record: 0 or -1.
    [[nodiscard]] int updateRecord();
    // The record id; 0 without a record or when the record has none.
    int getRecId();
    // Reads the record again through the folder's cache: 0, or -1 when it cannot be had.
    int rereadRecord();
    int rereadRecordAll();
    void refreshRecord();
    // The folder's name, cached; never null ("" when there is none).
    const char* getFolderName();
    char* getViewName();
    char* getEntityType();
    int getSelectedCount();
    // The record's FILE_TYPE, "*" for a blank one; the last value seen when the folder has none.
    const std::string& getFileType();

    bool isLocked();
    bool isLockedByMe();
    int getTypeRights();
    // The record buffer's element rights; without them the type's rights less L, since only a
    // record can be locked.
    int getElementRights();
    int hasTypeRights(const char* letters);
    int hasElementRights(const char* letters);

    int checkCondition(const char* text);
    // A heap text: the session's dollar expansion over the text (without a session a copy).
    char* expandVars(const char* text);
    // The session's normal substitution list over the text (without a session the text as it
    // is; no text for a null text).
    SubstitutionResult substitute(const char* text);

    // Defined lengths above this are not padded: long texts report 2147483647.
    static constexpr int kFieldPaddingLimit = 8000;

    char tag[script::kVtlDbWdTagSize];
    ISession* user;
    std::string fileTypeCache;
    char* folderName;
    char* moduleName;
    char* moduleDesc;
    std::uint32_t moduleFlags;
    std::uint32_t callFlags;
    std::int32_t refCount;
    ExprSymbolList* symbols;
    CDbpPublicFuncList* functions;
    ProcedureList* procedures;
    IRecordBuffer* recordBuffer;
    IVantrelFolder* folder;
    IVantrelSelection* selection;
    IViewBase* view;
    std::int32_t depth;
    char* rootEntity;
    CModuleContainer* actElement;
    CModuleContainer* baseApp;
    DllCallbackBlock* dllCallbacks;

private:
    void clear();
    void copyFrom(const VTL_DB_WD& source);
    void releaseAll();
};

// The context behind an untyped pointer, or null when the pointer does not carry the tag.
inline VTL_DB_WD* as_vtl_db_wd(void* context) {
    return script::is_vtl_db_wd(context) ? static_cast<VTL_DB_WD*>(context) : nullptr;
}

// The condition check of a context: 0 for a blank text, 1 or 0 for the truth of the value, or
// -|code| after a log line (4000) when the text does not compile or evaluate.
int wd_checkcond(VTL_DB_WD* context, const char* text);
