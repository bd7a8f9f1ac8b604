#include "MakerPages.h"

#include "app/resources/DAppResources.h"
#include "core/xml/DXml.h"
#include "views/menu/DMenuBarXp.h"

namespace {

constexpr const char* kMenuBarName = "Main";
constexpr const char* kUrlAttribute = "Url";

}  // namespace

const char* MakerPages::IntroVideo() { return TAVREL_INTRO_VIDEO_URL; }

const char* MakerPages::UserGuide() { return TAVREL_USER_GUIDE_URL; }

const char* MakerPages::ProductPage() { return TAVREL_PRODUCT_PAGE_URL; }

void MakerPages::FillInMenuBar(const Zell::DAppResources& resources) {
  auto menuBar = resources.FindXmlByTagAndName(Zell::DMenuBarXp::kMenuBarTag, kMenuBarName);
  if (!menuBar) return;
  if (auto item = menuBar->DescendantByName(kUserGuideItem)) item->SetAttribute(kUrlAttribute, UserGuide());
  if (auto item = menuBar->DescendantByName(kProductPageItem)) item->SetAttribute(kUrlAttribute, ProductPage());
}
