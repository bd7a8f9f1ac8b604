#pragma once
// The application's settings object, created by the application controller at start-up and held by
// the application and the controller. UI thread only.

#include "app/preferences/DPreferencesXp.h"

namespace Zell {

class DPreferences : public DPreferencesXp {};

}  // namespace Zell
