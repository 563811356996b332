#pragma once
// The key-generation part of the demonstration session: new keys for the title of the demo
// documents through a folder's GetNewKey, counter keys and unique names, once on a database of
// each server personality.

void ShowKeyGeneration();
