// The entry point: the application object runs the program; its result is the exit code.

#include "app/application/DApp.h"
#include "app/application/DApplication.h"

int main(int argc, char** argv) {
  Zell::DApplication::SetProcessArguments(argc, argv);
  return Zell::DApp()->Run();
}
