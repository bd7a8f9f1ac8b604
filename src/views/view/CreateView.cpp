// DObjectFactory::CreateView lives with the views, since only the toolkit knows DBaseView.

#include "core/xml/DObjectFactory.h"
#include "views/view/DBaseView.h"

namespace Zell {

std::shared_ptr<DBaseView> DObjectFactory::CreateView(std::shared_ptr<DXml> element) {
  return CreateLaidOutView<DBaseView>(std::move(element));
}

}  // namespace Zell
