#pragma once
// The replication part of the demonstration session: on a demo database with the site tree
// ROOT <- A <- B and ROOT <- C, the routes and next relay sites between sites, the session's own
// site key LOCATION_QELKEY at site B, a file-information text written to a document's site link
// and read back, and the replication states of a few documents at site B.

void ShowReplication();
