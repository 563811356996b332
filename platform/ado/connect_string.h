#pragma once
// ADO connect strings: "key=value" pairs separated by ";", values optionally in double or single
// quotes (a doubled quote inside stands for one), keys without regard to case. The keys the
// layer knows are kept under their canonical names, aliases included (Server for Data Source,
// Database for Initial Catalog, UID for User ID, PWD for Password, ...); other keys are ignored as
// a provider would. A later value of a key replaces an earlier one. Plain value type.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ado {

enum class ConnectKey {
    Provider,
    PersistSecurityInfo,
    UserId,
    Password,
    InitialCatalog,
    DataSource,
    ApplicationName,
    WorkstationId,
    DataTypeCompatibility,
    Count,
};

class ConnectString {
public:
    ConnectString() = default;
    // Throws AdoError (adErrInvalidArgument) for a value whose quote is not closed; the message
    // does not repeat the text.
    explicit ConnectString(std::string_view text);

    // The key's value, or null when the string has none.
    const std::string* Get(ConnectKey key) const;
    void Set(ConnectKey key, std::string value);
    // "Persist Security Info" is true ("True", "Yes" or "1", case ignored).
    bool PersistsSecurityInfo() const;
    // One "key=value" per key in canonical order, joined by ";"; the Password only when
    // with_password is set.
    std::string Format(bool with_password) const;

private:
    std::array<std::optional<std::string>, static_cast<size_t>(ConnectKey::Count)> m_values;
};

} // namespace platform::ado
