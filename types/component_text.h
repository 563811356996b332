#pragma once
// Small reads of a type's configuration component as 8-bit texts: an own attribute, an own child
// component, a component's name, and the name and value an attribute iterator stands on. Each
// answers false (or null) when the read fails; the caller keeps what it had.

#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_ptr.h"

#include <string>

bool ReadOwnAttribute(IConfigurationComponent* component, const char* name, std::string& value);
// The component's own child of that name; null when there is none.
CComPtr<IConfigurationComponent> OwnChildComponent(IConfigurationComponent* component,
                                                   const char* name);
bool ReadComponentName(IConfigurationComponent* component, std::string& name);
bool ReadIteratorAttribute(IConfigurationAttributeIterator* iterator, std::string& name,
                           std::string& value);
