#pragma once
// CConfigurationComponentIterator: the COM iterator over a snapshot of components (a
// component's children, its sub components or its super chain), giving each as a new component
// object. Free-threaded (atomic counts, any thread); reads hold the configuration's lock, and a
// component removed since the snapshot, or a configuration that is gone, answers E_UNEXPECTED.

#include "configuration/config_snapshot.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_object.h"

#include <memory>
#include <vector>

class CConfigComponent;

class CConfigurationComponentIterator
    : public platform::com::ComObject<CConfigurationComponentIterator,
                                      IConfigurationComponentIterator> {
public:
    // Takes the snapshot, in order, and stands on its first component; once, under the
    // configuration's lock, before the iterator is handed out.
    void Init(std::shared_ptr<configuration::ConfigLiveness> liveness,
              const std::vector<CConfigComponent*>& components);

    HRESULT Reset() override;
    HRESULT Next() override;
    HRESULT get_Component(IConfigurationComponent** ppRet) override;

private:
    configuration::ConfigSnapshot<CConfigComponent> m_snapshot;
};
