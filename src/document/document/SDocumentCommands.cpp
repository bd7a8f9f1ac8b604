// The document's transport, marking, volume, mute and solo, and view commands.
#include "document/document/SDocument.h"

void SDocument::RegisterTransportCommands() {}
void SDocument::RegisterMarkCommands() {}
void SDocument::RegisterVolumeCommands() {}
void SDocument::RegisterMuteSoloCommands() {}
void SDocument::RegisterViewCommands() {}
