#include "functions/builtins/dictionary_text.h"

#include "base/error_log.h"
#include "database/dictionary_format.h"
#include "interfaces/session.h"

namespace builtins {

std::optional<std::string> DictionaryText(ISession& session, const char* id) {
    std::string text = session.GetUtexText(id);
    // An id the dictionaries do not know comes back as written.
    if (text.empty() || text == id)
        return std::nullopt;
    return text;
}

std::string DictionaryTextWith(ISession& session, const char* id, const char* fallback,
                               const std::string& value) {
    const std::string format = DictionaryText(session, id).value_or(fallback);
    if (!database::TakesTexts(format, 1))
        return format;
    return base::FormatTextF(format.c_str(), value.c_str());
}

} // namespace builtins
