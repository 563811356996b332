/*
 * Reads the symbols of a document type through the object model. The accessors name a key,
 * numbered ones by way of dty_keyname, and GetKey writes its value into the string member kept for
 * that kind. A Path read thus leaves an earlier Ext result alone but replaces the text behind an
 * earlier Path pointer, so copy a result before a substitution that may read the same kind.
 */
#include "types/doc_type_item.h"

#include "types/object_model.h"

namespace {

// Key names are numbered 0 to 999.
constexpr int kKeyNumbers = 1000;
// The longest key GetKeyN puts before its number.
constexpr std::size_t kKeyNLength = 54;

} // namespace

std::string dty_keyname(const char* key, int n) {
    const int number = n < 0 ? 0 : n % kKeyNumbers;
    return std::string(key != nullptr ? key : "") + std::to_string(number);
}

const char* CDTY_ITEM::GetKey(const char* fileType, const char* key, std::string& result) {
    // Cleared before the lookup, so neither fileType nor key may point into result.
    result.clear();
    if (m_objectModel != nullptr && fileType != nullptr && key != nullptr &&
        !m_objectModel->GetTypeSymbol(fileType, key, result))
        result.clear();
    // An empty text can mean a missing symbol or one defined as empty; callers cannot tell them
    // apart.
    return result.c_str();
}

const char* CDTY_ITEM::GetInfo(const char* fileType) {
    return GetKey(fileType, "Info", m_info);
}

const char* CDTY_ITEM::GetInfoN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("Info", n).c_str(), m_infoN);
}

const char* CDTY_ITEM::GetPathN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("Path", n).c_str(), m_pathN);
}

const char* CDTY_ITEM::GetExtN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("Ext", n).c_str(), m_extN);
}

const char* CDTY_ITEM::GetPathFldN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("PathFld", n).c_str(), m_pathFldN);
}

const char* CDTY_ITEM::GetExtFldN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("ExtFld", n).c_str(), m_extFldN);
}

const char* CDTY_ITEM::GetLinkFld(const char* fileType) {
    return GetKey(fileType, "LINKFLD", m_linkFld);
}

const char* CDTY_ITEM::GetNewPathN(const char* fileType, int n) {
    return GetKey(fileType, dty_keyname("NewPath", n).c_str(), m_newPathN);
}

const char* CDTY_ITEM::GetKeyN(const char* fileType, const char* key, int n) {
    // Only the key is cut, so the number stays whole: 60 characters and n 12 give a name of 56.
    const std::string cut = std::string(key != nullptr ? key : "").substr(0, kKeyNLength);
    return GetKey(fileType, dty_keyname(cut.c_str(), n).c_str(), m_keyN);
}
