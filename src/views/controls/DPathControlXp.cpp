#include "views/controls/DPathControlXp.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/util/DPath.h"

namespace Zell {

DPathControlXp::DPathControlXp() = default;

DPathControlXp::~DPathControlXp() = default;

std::vector<std::string> DPathControlXp::PathLevels(const std::string& path) {
  std::vector<std::string> levels;
  for (std::string level = path; !level.empty() && level != "/"; level = DPath::Folder(level)) levels.push_back(level);
  return levels;
}

void DPathControlXp::PathSelected(const std::string& path) {
  // Observers and the command may release the control; it stays to the end of the choice.
  auto self = Sharable();
  clickPath_ = path;
  click_.NotifyObservers();
  if (auto application = DAppIfCreated()) application->PerformCommand(As<DObject>(), command_());
}

}  // namespace Zell
