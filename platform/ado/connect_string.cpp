#include "platform/ado/connect_string.h"

#include "platform/ado/ado_error.h"

#include <strings.h>

namespace platform::ado {

namespace {

struct KeyName {
    std::string_view name;
    ConnectKey key;
};

// The first name of each key is its canonical one.
constexpr KeyName kKeyNames[] = {
    {"Provider", ConnectKey::Provider},
    {"Persist Security Info", ConnectKey::PersistSecurityInfo},
    {"User ID", ConnectKey::UserId},
    {"UID", ConnectKey::UserId},
    {"Password", ConnectKey::Password},
    {"PWD", ConnectKey::Password},
    {"Initial Catalog", ConnectKey::InitialCatalog},
    {"Database", ConnectKey::InitialCatalog},
    {"Data Source", ConnectKey::DataSource},
    {"Server", ConnectKey::DataSource},
    {"Address", ConnectKey::DataSource},
    {"Addr", ConnectKey::DataSource},
    {"Network Address", ConnectKey::DataSource},
    {"Application Name", ConnectKey::ApplicationName},
    {"App", ConnectKey::ApplicationName},
    {"Workstation ID", ConnectKey::WorkstationId},
    {"WSID", ConnectKey::WorkstationId},
    {"DataTypeCompatibility", ConnectKey::DataTypeCompatibility},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

const KeyName* FindKey(std::string_view name) {
    for (const KeyName& k : kKeyNames) {
        if (k.name.size() == name.size() &&
            strncasecmp(k.name.data(), name.data(), name.size()) == 0)
            return &k;
    }
    return nullptr;
}

// The canonical name of each key, by its number.
constexpr auto kCanonicalNames = [] {
    std::array<std::string_view, static_cast<size_t>(ConnectKey::Count)> names{};
    for (const KeyName& k : kKeyNames) {
        if (names[static_cast<size_t>(k.key)].empty())
            names[static_cast<size_t>(k.key)] = k.name;
    }
    return names;
}();

// A value that needs no quotes: not empty, no quote or ";", no blank at either end.
bool IsPlain(const std::string& value) {
    if (value.empty() || IsBlank(value.front()) || IsBlank(value.back()))
        return false;
    for (const char c : value) {
        if (c == ';' || c == '"' || c == '\'')
            return false;
    }
    return true;
}

void AppendQuoted(std::string& out, const std::string& value) {
    if (value.empty() || IsPlain(value)) {
        out += value;
        return;
    }
    const char quote = value.find('"') == std::string::npos    ? '"'
                       : value.find('\'') == std::string::npos ? '\''
                                                               : '"';
    out += quote;
    for (char c : value) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
}

} // namespace

ConnectString::ConnectString(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t equals = text.find('=', i);
        const size_t semicolon = text.find(';', i);
        if (equals == std::string_view::npos || semicolon < equals) {
            // A part without "=" names nothing; skip it.
            if (semicolon == std::string_view::npos)
                break;
            i = semicolon + 1;
            continue;
        }
        const std::string_view name = Trim(text.substr(i, equals - i));
        size_t j = equals + 1;
        while (j < text.size() && IsBlank(text[j]))
            ++j;
        std::string value;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const char quote = text[j++];
            for (;;) {
                if (j >= text.size())
                    throw AdoError(adErrInvalidArgument);
                if (text[j] == quote) {
                    if (j + 1 < text.size() && text[j + 1] == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            const size_t end = text.find(';', j);
            if (!Trim(text.substr(j, end == std::string_view::npos ? end : end - j)).empty())
                throw AdoError(adErrInvalidArgument);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const size_t end = text.find(';', j);
            value = Trim(text.substr(j, end == std::string_view::npos ? end : end - j));
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        if (const KeyName* key = FindKey(name))
            Set(key->key, std::move(value));
    }
}

const std::string* ConnectString::Get(ConnectKey key) const {
    const auto& value = m_values[static_cast<size_t>(key)];
    return value ? &*value : nullptr;
}

void ConnectString::Set(ConnectKey key, std::string value) {
    m_values[static_cast<size_t>(key)] = std::move(value);
}

bool ConnectString::PersistsSecurityInfo() const {
    const std::string* value = Get(ConnectKey::PersistSecurityInfo);
    return value && (strcasecmp(value->c_str(), "True") == 0 ||
                     strcasecmp(value->c_str(), "Yes") == 0 || *value == "1");
}

std::string ConnectString::Format(bool with_password) const {
    size_t size = 0;
    for (const std::optional<std::string>& value : m_values)
        size += value ? value->size() + 32 : 0;
    std::string out;
    out.reserve(size);
    for (size_t k = 0; k < m_values.size(); ++k) {
        const ConnectKey key = static_cast<ConnectKey>(k);
        if (!m_values[k] || (key == ConnectKey::Password && !with_password))
            continue;
        if (!out.empty())
            out += ';';
        out += kCanonicalNames[k];
        out += '=';
        AppendQuoted(out, *m_values[k]);
    }
    return out;
}

} // namespace platform::ado
