#include "views/view/DStandardViewTypes.h"

#include "core/xml/DObjectFactory.h"
#include "views/behaviors/DRadioButtonBehavior.h"
#include "views/behaviors/DSpacer.h"
#include "views/behaviors/DTabBehavior.h"
#include "views/controls/DButton.h"
#include "views/controls/DCheckbox.h"
#include "views/controls/DComboBox.h"
#include "views/controls/DDisclosure.h"
#include "views/controls/DPathControl.h"
#include "views/controls/DPopup.h"
#include "views/controls/DProgressBar.h"
#include "views/controls/DRadioButton.h"
#include "views/controls/DScrollView.h"
#include "views/controls/DSplitBarView.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DStepper.h"
#include "views/controls/DTableView.h"
#include "views/controls/DTextField.h"
#include "views/editor/DEditor.h"
#include "views/images/DImageSet.h"
#include "views/view/DBaseView.h"
#include "views/view/DView.h"
#include "views/window/DPreferencesWindow.h"

namespace Zell {

void DStandardViewTypes::Register() {
  DObjectFactory::Register<DButton>();
  DObjectFactory::Register<DCheckbox>();
  DObjectFactory::Register<DView>();
  DObjectFactory::Register<DSplitBarView>();
  DObjectFactory::Register<DStaticText>();
  DObjectFactory::Register<DTextField>();
  DObjectFactory::Register<DPopup>();
  DObjectFactory::Register<DTableView>();
  DObjectFactory::Register<DScrollView>();
  DObjectFactory::Register<DDisclosure>();
  DObjectFactory::Register<DPathControl>();
  DObjectFactory::Register<DComboBox>();
  DObjectFactory::Register<DProgressBar>();
  DObjectFactory::Register<DStepper>();
  DObjectFactory::Register<DRadioButton>();
  DObjectFactory::Register<DRadioButtonBehavior>();
  DObjectFactory::Register<DTabBehavior>();
  DObjectFactory::Register<DSpacer>();
}

void DStandardViewTypes::Install() {
  DObjectFactory::SetViewTypeRegistration(&DStandardViewTypes::Register);
  DImageSet::InstallInResources();
  DEditor::InstallSwitch();
  DObjectFactory::SetViewCreator(&DObjectFactory::CreateLaidOutView<DBaseView>);
  DPreferencesWindow::InstallAsPreferencesWindow();
}

}  // namespace Zell
