// The entry point: the application object runs the program; its result is the exit code.

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "views/view/DStandardViewTypes.h"

int main(int argc, char** argv) {
  Zell::DApplication::SetProcessArguments(argc, argv);
  // Before the application object exists: its constructor registers the standard types.
  Zell::DStandardViewTypes::Install();
  return Zell::DApp()->Run();
}
