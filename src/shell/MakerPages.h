#pragma once
// The maker's pages, build settings that are always https addresses. The welcome window's buttons
// open them, and so do the menu bar's Help entries: the menu template names those entries, and the
// addresses are given to them once the templates are loaded, so that no address is written twice.

namespace Zell {
class DAppResources;
}

class MakerPages {
 public:
  // The "Name" of the menu entries that open the user guide and the product page.
  static constexpr const char* kUserGuideItem = "UserGuide";
  static constexpr const char* kProductPageItem = "ProductPage";

  static const char* IntroVideo();
  static const char* UserGuide();
  static const char* ProductPage();

  // Gives the entries of those names in the loaded menu bar "Main" their page as "Url".
  static void FillInMenuBar(const Zell::DAppResources& resources);
};
