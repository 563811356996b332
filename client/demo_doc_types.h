#pragma once
// The document-type part of the demonstration session: on a demo database with the demo
// configuration, a document of the demo folder DEMO_DOCUMENT of the document type DEMODOC shows
// its directory, extension and file-name forms, doc0exist() before and after its file is
// written, and the files that the copy to an export directory writes.

void ShowDocumentTypes();
