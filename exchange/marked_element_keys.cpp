// The staged keys the element import works with.
#include "exchange/marked_element_keys.h"

#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"

#include <cstdlib>

namespace {

std::string Substituted(IRecordBuffer* record, const char* text) {
    CComBSTR value;
    if (record == nullptr || FAILED(record->Substitute(CComBSTR(std::string_view(text)), &value)))
        return "";
    return value.ToAnsi();
}

} // namespace

namespace exchange {

bool IsDecimalNumber(const std::string& text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::string CanonicalKey(const std::string& text) {
    if (!IsDecimalNumber(text))
        return text;
    const std::size_t point = text.find('.');
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    const std::string whole = text.substr(0, point);
    const std::size_t first = whole.find_first_not_of('0');
    const std::string number = first == std::string::npos ? "0" : whole.substr(first);
    return fraction.empty() ? number : number + "." + fraction;
}

namespace {

// Digits alone, without a leading zero, few enough for a double to hold the number exactly:
// two such keys compare by length, then as texts, as their values do.
bool IsShortWholeNumber(const std::string& text) {
    constexpr std::size_t kExactDigits = 15;
    if (text.empty() || text.size() > kExactDigits || (text[0] == '0' && text.size() > 1))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool KeyOrder::operator()(const std::string& a, const std::string& b) const {
    if (IsShortWholeNumber(a) && IsShortWholeNumber(b))
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    // A text that is no decimal number ("nan", "abc") has no value to compare by: such texts
    // come after the numbers, in text order.
    const bool numberA = IsDecimalNumber(a);
    const bool numberB = IsDecimalNumber(b);
    if (!numberA || !numberB)
        return numberA != numberB ? numberA : a < b;
    const double x = std::strtod(a.c_str(), nullptr);
    const double y = std::strtod(b.c_str(), nullptr);
    return x != y ? x < y : a < b;
}

StagedElements ReadStagedElements(IVantrelFolder* folder, const KeySet& keys) {
    StagedElements elements;
    if (folder == nullptr)
        return elements;
    for (const std::string& list : ListsOf(keys)) {
        CComPtr<IVantrelSelection> selection;
        if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
            return elements;
        selection->And(CComBSTR(std::string_view("QELKEY in (" + list + ")")));
        LONG count = 0;
        if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
            return {};
        for (LONG position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr)
                continue;
            const std::string key = Substituted(record, "#QELKEY");
            if (IsDecimalNumber(key))
                elements[CanonicalKey(key)] = {record, Substituted(record, "#(status:id)")};
        }
    }
    return elements;
}

} // namespace exchange
