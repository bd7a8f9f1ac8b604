#pragma once
// The process-wide registry of fonts: the named fonts of the font list ("fonts.xml", a "Fonts"
// element whose every child element is one font, stored under its "Name"), and the three control
// fonts, made on first request and shared by every control of that size. Reached through DFonts().
// UI thread only.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/object/DSharable.h"
#include "core/values/DControlSize.h"
#include "views/fonts/DFont.h"

namespace Zell {

class DXml;

class DFontManager : public DSharable {
 public:
  static constexpr const char* kFonts = "Fonts";
  static constexpr const char* kName = "Name";

  DFontManager();
  ~DFontManager() override;

  // Reads the font list resource through the application's registry.
  void LoadFromResource(const std::string& name);
  // Registers every font of the document's "Fonts" element, each from its attributes in document
  // order; a font of a name already read replaces it. False for no document or no "Fonts".
  virtual bool ReadFonts(const std::shared_ptr<DXml>& document);

  // The font read under the name, or none.
  std::shared_ptr<DFont> FontByName(const std::string& name) const;
  // The shared control font of the size (never none). A value outside the control sizes is Normal.
  std::shared_ptr<DFont> ControlFont(DControlSize size);
  // A Normal control font of its own.
  std::shared_ptr<DFont> DefaultFont();
  // The font a text control shows: the one read under the name when the control names one, else
  // the control font of the size text ("Normal", "Small", "Mini"). A name never read falls back to
  // the control font too, and is logged the first time it is asked for.
  std::shared_ptr<DFont> ControlTextFont(bool named, const std::string& name, const std::string& controlSize);

 private:
  static std::shared_ptr<DFont>& CreateControlFont(std::shared_ptr<DFont>& field, DControlSize size);

  std::shared_ptr<DFont> defaultFont_;
  std::shared_ptr<DFont> normalFont_;
  std::shared_ptr<DFont> smallFont_;
  std::shared_ptr<DFont> miniFont_;
  std::map<std::string, std::shared_ptr<DFont>> namedFonts_;
  std::set<std::string> missingLogged_;
};

// The process-wide manager: made and registered with the singleton manager on the first call;
// none once the singletons have been released at shutdown.
std::shared_ptr<DFontManager> DFonts();

}  // namespace Zell
