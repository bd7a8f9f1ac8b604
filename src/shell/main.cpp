// The entry point: the application object runs the program; its result is the exit code.

#include <string_view>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/util/Log.h"
#include "mox/base/MoxLog.h"
#include "views/view/DStandardViewTypes.h"

int main(int argc, char** argv) {
  Zell::DApplication::SetProcessArguments(argc, argv);
  // The media layer's lines join the program's log, so that a failure there keeps its reason.
  Quillmarsh::Mox::SetLogFunction(
      [](const char* line, void*) {
        std::string_view text(line);
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        Zell::Log("%.*s", int(text.size()), text.data());
      },
      nullptr);
  // Before the application object exists: its constructor registers the standard types.
  Zell::DStandardViewTypes::Install();
  return Zell::DApp()->Run();
}
