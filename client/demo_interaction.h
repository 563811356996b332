#pragma once
// The client-interaction part of the demonstration session: the demo user's session shows an
// information message and asks a question answered by its default; a replicator session writes
// its message box to the error log instead.

void ShowClientInteraction();
