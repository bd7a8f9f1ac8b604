#pragma once
// Walks a media-layer list of four-character format codes (the formats a decoder can put out), handing
// each code to the callback until the callback returns false. Any thread that owns the list.

#include <functional>

#include "mox/base/CValueList.h"

// The list gets one reference of its own for the walk; a null list, or an empty callback, walks nothing.
void ForEachMoxFormat(Quillmarsh::Mox::CValueList<unsigned int>* list, std::function<bool(unsigned int)> callback);
