// Tests that make the application (for its resource registry or its Qt application) end it before
// the program exits.

#include "support/TestApplication.h"
