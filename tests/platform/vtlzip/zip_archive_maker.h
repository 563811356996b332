#pragma once
// Test support of the archive tests: archives made with libzip itself, so that what the archive
// library unpacks does not depend on how it packs.

#include <string>
#include <utility>
#include <vector>

namespace ziptest {

// Makes the archive at path with the entries as given (name, contents), a link for a name that
// begins with "@" (the name without it, the contents its target). Fails the test when libzip
// refuses.
void MakeArchive(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace ziptest
