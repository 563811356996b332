/*
 * Picks the dialect for a provider name by prefix match and fills in an error's native number by
 * its kind. The two jobs share no state, and PersonalityOf either returns a personality or throws.
 */
#include "platform/dbserver/personality.h"

#include "platform/dbserver/mssql_personality.h"
#include "platform/dbserver/oracle_personality.h"

#include <strings.h>

namespace platform::dbserver {

namespace {

// The provider's name without a version suffix: "SQLOLEDB.1" is "SQLOLEDB".
bool NamesProvider(std::string_view provider, const char* name) {
    // The length test comes first because a string_view need not end in a null, and strncasecmp
    // must not read past it.
    const size_t n = std::char_traits<char>::length(name);
    if (provider.size() < n || strncasecmp(provider.data(), name, n) != 0)
        return false;
    // Only a dot or digit may follow the name: "SQLNCLI11" passes as "SQLNCLI", "SQLNCLIX" does
    // not.
    return provider.size() == n || provider[n] == '.' || (provider[n] >= '0' && provider[n] <= '9');
}

} // namespace

void AssignNativeNumber(ServerError& error, const NativeNumbers& numbers) {
    // Zero means no number yet; one set earlier is kept.
    if (error.native() != 0)
        return;
    switch (error.kind()) {
    case ErrorKind::Conversion:
        return error.set_native(numbers.conversion);
    case ErrorKind::Overflow:
        return error.set_native(numbers.overflow);
    case ErrorKind::Syntax:
        return error.set_native(numbers.syntax);
    case ErrorKind::NoObject:
        return error.set_native(numbers.no_object);
    default:
        return error.set_native(numbers.other);
    }
}

const Personality& PersonalityOf(std::string_view provider) {
    if (NamesProvider(provider, "SQLOLEDB") || NamesProvider(provider, "SQLNCLI"))
        return MSSqlPersonality();
    if (NamesProvider(provider, "OraOLEDB.Oracle") || NamesProvider(provider, "MSDAORA"))
        return OraclePersonality();
    throw ServerError(ErrorKind::NotSupported,
                      "The provider '" + std::string(provider) + "' cannot be found.", 50000);
}

} // namespace platform::dbserver
