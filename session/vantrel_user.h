#pragma once
// The user session: one object per login. The class grows with the session's other members;
// so far it hands out the product texts by id, which is safe from any thread.

#include <string>

class CVANTRELUser {
public:
    // The product text of an id: 0 headline, 2 version text, 3/13/113/1113 the registry keys of
    // the current and three older product generations (newest first), 6 the configuration
    // editor's name, 7 the interface version, 10 the executable path; any other the product name.
    std::string GetProductInfo(int id) const;
};
