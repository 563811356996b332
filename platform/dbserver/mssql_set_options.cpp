#include "platform/dbserver/mssql_set_options.h"

#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"

namespace platform::dbserver {

namespace {

// The settings of an option that the personality keeps whatever is asked ("ON OFF"), or the
// one it always has; none for an option it does not serve as a no-op.
const char* NoOpSettings(std::string_view option) {
    struct Entry {
        std::string_view option;
        const char* settings;
    };
    static constexpr Entry kEntries[] = {
        {"NOCOUNT", "ON OFF"},
        {"ARITHABORT", "ON OFF"},
        {"ANSI_NULLS", "ON"},
        {"ANSI_PADDING", "ON"},
        {"ANSI_WARNINGS", "ON"},
        {"ANSI_NULL_DFLT_ON", "ON"},
        {"QUOTED_IDENTIFIER", "ON"},
        {"CONCAT_NULL_YIELDS_NULL", "ON"},
        {"IMPLICIT_TRANSACTIONS", "OFF"},
        {"NUMERIC_ROUNDABORT", "OFF"},
        {"CURSOR_CLOSE_ON_COMMIT", "OFF"},
        {"ANSI_NULL_DFLT_OFF", "OFF"},
    };
    for (const Entry& entry : kEntries) {
        if (IsOneOf(option, {entry.option}))
            return entry.settings;
    }
    return nullptr;
}

[[noreturn]] void NotServed(const StatementItems& items, size_t i, size_t end) {
    throw ServerError(ErrorKind::NotSupported,
                      "not served by this personality: " + items.Original(i, end));
}

bool SettingAmong(std::string_view setting, std::string_view settings) {
    for (size_t at = 0; at < settings.size();) {
        size_t blank = settings.find(' ', at);
        if (blank == std::string_view::npos)
            blank = settings.size();
        if (IsOneOf(setting, {settings.substr(at, blank - at)}))
            return true;
        at = blank + 1;
    }
    return false;
}

// The order a value of SET DATEFORMAT names: a word, or a text in quotes; empty for another
// value (a variable is not served).
std::string_view DateOrderText(const Token& value) {
    std::string_view text = value.text;
    if (value.kind == TokenKind::String || value.kind == TokenKind::NationalString) {
        const size_t open = text.find('\'');
        if (open == std::string_view::npos || text.size() < open + 2 || text.back() != '\'')
            return std::string_view();
        return text.substr(open + 1, text.size() - open - 2);
    }
    return value.kind == TokenKind::Word ? text : std::string_view();
}

} // namespace

std::optional<std::string> MSSqlSetOption(const StatementItems& items, size_t i, size_t end) {
    if (!items.IsWord(i, end, "SET") || i + 1 >= end || items.At(i + 1).kind != TokenKind::Word ||
        items.IsWord(i + 1, end, "ROWCOUNT") || items.IsWord(i + 1, end, "IDENTITY_INSERT"))
        return std::nullopt;
    const size_t last = end - 1;
    const std::string_view option = items.At(i + 1).text;
    const auto value_is = [&](std::initializer_list<std::string_view> words) {
        return last == i + 2 && IsOneOf(items.At(last).text, words);
    };
    if (IsOneOf(option, {"XACT_ABORT"}) && value_is({"ON", "OFF"}))
        return items.Lead(i) + "SELECT vtl_set_xact_abort(" +
               (items.IsWord(last, end, "ON") ? "1" : "0") + ")";
    if (IsOneOf(option, {"DATEFORMAT"}) && last == i + 2) {
        const std::string_view order = DateOrderText(items.At(last));
        if (DateOrderNamed(order))
            return items.Lead(i) + "SELECT vtl_set_dateformat('" + std::string(order) + "')";
    }
    if ((IsOneOf(option, {"DATEFIRST"}) && value_is({"7"})) ||
        (IsOneOf(option, {"LANGUAGE"}) &&
         value_is({"us_english", "english", "'us_english'", "[us_english]", "'english'"})) ||
        (IsOneOf(option, {"DEADLOCK_PRIORITY"}) && value_is({"LOW", "NORMAL", "HIGH"})))
        return std::string();
    if (IsOneOf(option, {"TRANSACTION"}) && items.IsWord(i + 2, end, "ISOLATION") &&
        items.IsWord(i + 3, end, "LEVEL") &&
        ((end == i + 6 &&
          ((items.IsWord(i + 4, end, "READ") && items.IsWord(i + 5, end, "COMMITTED")) ||
           (items.IsWord(i + 4, end, "REPEATABLE") && items.IsWord(i + 5, end, "READ")))) ||
         (end == i + 5 && items.IsWord(i + 4, end, "SERIALIZABLE"))))
        return std::string();
    // SET option [, option ...] ON | OFF
    if (last > i + 1 && (items.IsWord(last, end, "ON") || items.IsWord(last, end, "OFF"))) {
        bool served = true;
        for (size_t k = i + 1; k < last; k += 2) {
            const char* settings =
                items.At(k).kind == TokenKind::Word ? NoOpSettings(items.At(k).text) : nullptr;
            served = served && settings && SettingAmong(items.At(last).text, settings) &&
                     (k + 1 == last || items.IsSymbol(k + 1, end, ","));
        }
        if (served)
            return std::string();
    }
    NotServed(items, i, end);
}

} // namespace platform::dbserver
