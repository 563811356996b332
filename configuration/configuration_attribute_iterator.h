#pragma once
// CConfigurationAttributeIterator: the COM iterator over a snapshot of a component's attributes,
// giving each one's name and its value as the session's own profile sees it. Free-threaded
// (atomic counts, any thread); reads hold the configuration's lock, and an attribute removed
// since the snapshot, or a configuration that is gone, answers E_UNEXPECTED.

#include "configuration/config_snapshot.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_object.h"

#include <memory>
#include <vector>

class CConfigAttribute;

class CConfigurationAttributeIterator
    : public platform::com::ComObject<CConfigurationAttributeIterator,
                                      IConfigurationAttributeIterator> {
public:
    // Takes the snapshot, in order, and stands on its first attribute; once, under the
    // configuration's lock, before the iterator is handed out.
    void Init(std::shared_ptr<configuration::ConfigLiveness> liveness,
              const std::vector<CConfigAttribute*>& attributes);

    HRESULT Reset() override;
    HRESULT Next() override;
    HRESULT get_Name(BSTR* pRet) override;
    HRESULT get_value(BSTR* pRet) override;

private:
    configuration::ConfigSnapshot<CConfigAttribute> m_snapshot;
};
