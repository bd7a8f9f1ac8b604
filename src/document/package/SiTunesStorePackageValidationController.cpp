#include "document/package/SiTunesStorePackageValidationController.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/FourCC.h"
#include "views/images/DImageSet.h"
#include "views/view/DBaseView.h"

namespace Zell {

namespace {

using Quillmarsh::Mox::FourCC;

constexpr uint32_t kProResHQ = FourCC("apch");
constexpr uint32_t kLinearPCM = FourCC("lpcm");

// 24-bit and 16-bit integer samples, each in both byte orders.
bool IsStoreSampleFormat(uint32_t format) {
  return format == 0x696E3234u || format == 0x34326E69u || format == 0x74776F73u || format == 0x736F7774u;
}

bool VideoCodecPasses(const SPresentation& presentation, const MoxVideoTrack& track) {
  switch (presentation.videoExportMode()) {
    case SPresentation::ExportModes::Passthrough: return static_cast<uint32_t>(track.format()) == kProResHQ;
    case SPresentation::ExportModes::Transcode: {
      const auto prores = DCast<MoxProResCompressor>(track.compressor());
      return static_cast<uint32_t>(track.transcodeFormat()) == kProResHQ && prores && prores->format() == kProResHQ;
    }
  }
  return true;
}

}  // namespace

SiTunesStorePackageValidationController::SiTunesStorePackageValidationController() = default;

SiTunesStorePackageValidationController::~SiTunesStorePackageValidationController() = default;

void SiTunesStorePackageValidationController::Init() {
  DDialogController::Init();
  summary = std::string();
  auto resources = DAppRes();
  auto element = resources ? resources->FindXmlByTagAndName("View", kViewName) : nullptr;
  if (!element || !LoadView(element) || !View()) return;
  ObserveButton("Continue_Button");
  ObserveButton("Cancel_Button");
  View()->SetBindingRoot(As<DObject>());
}

void SiTunesStorePackageValidationController::RunValidation() {
  errors = DCreate<DDataController>();
  auto current = presentation();
  if (!current || !current->asset()) return;
  Validate();
  const int count = errors() ? errors()->arrangedObjectsCount() : 0;
  summary = count == 1 ? Localize("1 problem found.") : LocalizeFormat("%1$d problems found.", count);
}

void SiTunesStorePackageValidationController::Validate() {
  auto list = errors();
  auto current = presentation();
  auto asset = current ? current->asset() : nullptr;
  if (!list || !asset) return;
  if (auto video = asset->videoTrack()) {
    if (!VideoCodecPasses(*current, *video))
      list->Add(MakeError(Localize("The video codec must be Apple ProRes 422 (HQ).")));
  } else {
    list->Add(MakeError(Localize("There must be video.")));
  }
  for (const auto& track : current->audioTracks()) {
    if (!track) continue;
    const std::string text = track->trackLabel();
    const char* label = text.c_str();
    if (static_cast<uint32_t>(track->canonicalFormat()) != kLinearPCM)
      list->Add(MakeError(LocalizeFormat("The audio codec for track %1$s must be Linear PCM.", label)));
    if (!IsStoreSampleFormat(static_cast<uint32_t>(track->format())))
      list->Add(MakeError(LocalizeFormat("The audio in track %1$s must be either 16-bit or 24-bit.", label)));
    if (track->sampleRate() < 48000)
      list->Add(MakeError(LocalizeFormat("The audio in track %1$s must be at least 48kHz.", label)));
  }
}

std::shared_ptr<Tavrel::SiTunesStorePackageValidationError> SiTunesStorePackageValidationController::MakeError(
    const std::string& description) {
  auto error = DCreate<Tavrel::SiTunesStorePackageValidationError>();
  error->description = description;
  auto resources = DAppRes();
  if (auto set = DCast<DImageSet>(resources ? resources->FindImageSetByName(kWarningImageSet) : nullptr))
    error->image = set->ImageForState(0);
  return error;
}

}  // namespace Zell
