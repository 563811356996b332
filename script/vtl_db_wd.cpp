/*
 * Builds, copies and empties the context of a script call and keeps its interface references
 * balanced. Setting a record pulls in its folder and entity type, and setting a folder pulls in
 * the session if none is set, so one call can change several members. clear only overwrites, while
 * releaseAll frees, so a used context needs releaseAll first. The session, the symbol, function
 * and procedure lists and the module containers are borrowed and not released here.
 */
#include "script/vtl_db_wd.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

#include <cstring>
#include <type_traits>

// is_vtl_db_wd looks for the tag behind an untyped pointer, so the tag must lie at the object's
// own address. Standard layout guarantees that for the first member; a virtual function or a
// private data member would break it.
static_assert(std::is_standard_layout_v<VTL_DB_WD>, "the tag must open the record");

namespace {

// Takes the reference on the new interface before the old one goes, so that setting the same
// interface again is safe.
template <class I> void replace_interface(I*& member, I* value) {
    if (value != nullptr)
        value->AddRef();
    I* old = member;
    // The member already holds the new value when the old interface is released, so code run by
    // that release does not meet the old pointer.
    member = value;
    if (old != nullptr)
        old->Release();
}

// An empty text is kept as null.
char* copy_text(const char* text) {
    return text != nullptr && *text != '\0' ? str_dup(text) : nullptr;
}

const char* text_or_empty(const char* text) {
    return text != nullptr && !empty(text) ? text : "";
}

} // namespace

VTL_DB_WD::VTL_DB_WD() {
    clear();
}

VTL_DB_WD::VTL_DB_WD(const VTL_DB_WD& source) : VTL_DB_WD(&source) {}

// clear runs before the source is tested, so a rejected source still leaves a valid default
// context.
VTL_DB_WD::VTL_DB_WD(const VTL_DB_WD* source) {
    clear();
    if (script::is_vtl_db_wd(source))
        copyFrom(*source);
}

VTL_DB_WD::~VTL_DB_WD() {
    releaseAll();
}

void VTL_DB_WD::clear() {
    std::memcpy(tag, script::kVtlDbWdTag, sizeof tag);
    user = nullptr;
    fileTypeCache.clear();
    folderName = moduleName = moduleDesc = rootEntity = nullptr;
    moduleFlags = callFlags = 0;
    refCount = 1;
    symbols = nullptr;
    functions = nullptr;
    procedures = nullptr;
    recordBuffer = nullptr;
    folder = nullptr;
    selection = nullptr;
    view = nullptr;
    depth = 0;
    actElement = baseApp = nullptr;
    dllCallbacks = nullptr;
}

// The setters return early on null, so nothing is pulled in again during the release. They pass
// folderName to str_free a second time, which relies on str_free leaving null behind.
void VTL_DB_WD::releaseAll() {
    str_free(&folderName);
    str_free(&moduleName);
    str_free(&moduleDesc);
    str_free(&rootEntity);
    setIRecordBuffer(nullptr);
    setIFolder(nullptr);
    setISelection(nullptr);
    setIView(nullptr);
}

void VTL_DB_WD::init() {
    releaseAll();
    clear();
}

// Expects a cleared target, since the texts are assigned without freeing. The reference count, the
// file-type cache and the DLL callbacks are not taken over.
void VTL_DB_WD::copyFrom(const VTL_DB_WD& source) {
    folderName = copy_text(source.folderName);
    moduleName = copy_text(source.moduleName);
    moduleDesc = copy_text(source.moduleDesc);
    moduleFlags = source.moduleFlags;
    callFlags = source.callFlags;
    symbols = source.symbols;
    functions = source.functions;
    procedures = source.procedures;
    // Set before the interfaces: setIFolder fetches the folder's session only while user is null,
    // and the child must keep the source's session.
    user = source.user;
    // The record goes first because it brings its own folder and entity type; the calls below then
    // put the source's values over them. A non-null record or folder also drops the folder name
    // copied above, which getFolderName reads again when needed.
    setIRecordBuffer(source.recordBuffer);
    setIFolder(source.folder);
    setISelection(source.selection);
    setIView(source.view);
    setRootEntity(source.rootEntity);
    actElement = source.actElement;
    baseApp = source.baseApp;
    // One level below the source: a source at depth 2 gives a child at 3.
    depth = source.depth + 1;
}

int VTL_DB_WD::AddRef() {
    return ++refCount;
}

int VTL_DB_WD::Release() {
    // Kept in a local because refCount is gone once the object has deleted itself.
    const int left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

CObjectModel* VTL_DB_WD::getOM() const {
    return user != nullptr ? user->GetObjectModel() : nullptr;
}

ITypeModel* VTL_DB_WD::getTypeModel() const {
    return user != nullptr ? user->GetTypeModel() : nullptr;
}

ISubstDocTypes* VTL_DB_WD::getDocTypes() const {
    const ITypeModel* objectModel = getTypeModel();
    return objectModel != nullptr ? objectModel->GetDocTypes() : nullptr;
}

const char* VTL_DB_WD::getModuleName() const {
    return text_or_empty(moduleName);
}

const char* VTL_DB_WD::getModuleDesc() const {
    return text_or_empty(moduleDesc);
}

const char* VTL_DB_WD::setModuleName(const char* path) {
    str_free(&moduleName);
    moduleName = copy_text(path);
    return getModuleName();
}

// Adding a and then b gives "a", "b" with the quotes included; quotes inside an item are not
// escaped.
const char* VTL_DB_WD::addModuleDesc(const char* item) {
    if (item != nullptr && !empty(item)) {
        if (moduleDesc != nullptr)
            str_append(&moduleDesc, ", ");
        str_append(&moduleDesc, "\"");
        str_append(&moduleDesc, item);
        str_append(&moduleDesc, "\"");
    }
    return getModuleDesc();
}

void VTL_DB_WD::setIRecordBuffer(IRecordBuffer* rb) {
    // The folder name comes from the record first: another record may name another folder.
    if (rb != recordBuffer)
        str_free(&folderName);
    replace_interface(recordBuffer, rb);
    if (rb == nullptr)
        return;
    CComPtr<IVantrelFolder> recordFolder;
    if (SUCCEEDED(rb->get_Folder(&recordFolder)) && recordFolder != nullptr) {
        // Without a readable folder the previous one stays in place, and so does the root entity
        // when the type cannot be read.
        setIFolder(recordFolder);
        str_free(&folderName);
    }
    CComBSTR entity;
    if (SUCCEEDED(rb->get_EntityType(&entity)))
        setRootEntity(entity.ToAnsi().c_str());
}

void VTL_DB_WD::setIFolder(IVantrelFolder* f) {
    if (f != folder)
        str_free(&folderName);
    replace_interface(folder, f);
    // A session that is already set wins over the folder's, and a null folder leaves it untouched.
    if (f == nullptr || user != nullptr)
        return;
    CComPtr<IVantrelUser> face;
    if (FAILED(f->get_User(&face)) || face == nullptr)
        return;
    // The folder's session, held without a reference of the context's own: the folder keeps
    // it alive.
    void* session = nullptr;
    if (SUCCEEDED(face->QueryInterface(IID_ISession, &session)) && session != nullptr) {
        user = static_cast<ISession*>(session);
        user->Release();
    }
}

void VTL_DB_WD::setISelection(IVantrelSelection* s) {
    try {
        replace_interface(selection, s);
    } catch (...) {
        selection = s;
    }
}

void VTL_DB_WD::setIView(IViewBase* v) {
    try {
        replace_interface(view, v);
    } catch (...) {
        view = v;
    }
}

void VTL_DB_WD::setRootEntity(const char* text) {
    // The old text is freed only after the copy, since the argument may point to it.
    char* old = rootEntity;
    rootEntity = copy_text(text);
    str_free(&old);
}
