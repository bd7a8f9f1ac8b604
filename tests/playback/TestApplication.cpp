// The application object the device-event tests post through: a plain controller, and a private
// configuration folder.

#include <memory>

#include "app/application/CreateAppController.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "support/TestApplication.h"

std::shared_ptr<Zell::DAppController> CreateAppController(std::shared_ptr<Zell::DApplication> application) {
  tavrel::test::NameTestApplication(*application, "Tavrel Playback Tests", "org.tavrel.playback-tests");
  tavrel::test::HoldOpenUntilTheEnd(*application);
  return Zell::DCreate<Zell::DAppController>();
}
