#pragma once
// How the back end draws the title screen's pictures while their art is absent: the title and
// logo in the game's colours with its name, the marks of the server list with their words.
// Real art dropped in under the same names is drawn instead.

void registerLoginPlaceholderArt();
