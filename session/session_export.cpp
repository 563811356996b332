// The session's current XML export data document.
#include "exchange/export_xml_doc.h"
#include "session/vantrel_user.h"

IExportXmlDoc* CVANTRELUser::NewExportXmlDoc(const char* fileName) {
    // The old document's file is closed before the new one is opened: both may name one file.
    m_exportXmlDoc.reset();
    m_exportXmlDoc = std::make_unique<CExportXmlDoc>(fileName, this);
    return m_exportXmlDoc.get();
}
