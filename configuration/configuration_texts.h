#pragma once
// The constant texts and numbers of the configuration model: the TYPE letters of the table's
// rows, the reserved attribute names and values, the ordering key of a root and the profile name
// prefixes. Compile-time constants; any thread.

#include <string_view>

namespace configuration {

// A row is a component when the first character of its TYPE is one of these, an attribute when
// it is one of the second.
inline constexpr std::string_view kComponentTypeLetters = "Cc";
inline constexpr std::string_view kAttributeTypeLetters = "Aa";
// The attribute that holds a component's super link, and the one that holds its abstract flag.
inline constexpr std::string_view kSuperAttributeName = "Super";
inline constexpr std::string_view kAbstractAttributeName = "Abstract";
// The two values of the abstract flag.
inline constexpr std::string_view kAbstractTrue = "TRUE";
inline constexpr std::string_view kAbstractFalse = "FALSE";
// The value of every component, and the value read for a NULL VALUE.
inline constexpr std::string_view kEmptyValue = "";
// The ordering key of a component without parent.
inline constexpr std::string_view kRootOrderingKey = "_ROOT_ID_";
// The name prefixes of group and user profiles.
inline constexpr std::string_view kGroupProfilePrefix = "GROUP:";
inline constexpr std::string_view kUserProfilePrefix = "USER:";
// The PARENT of a row without parent: the root component and the profile registrations.
inline constexpr double kNoParentKey = 0.00001;

} // namespace configuration
