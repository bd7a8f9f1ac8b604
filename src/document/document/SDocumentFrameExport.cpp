// Saving the frame the player shows as a PNG or JPEG file.

#include "document/document/SDocument.h"

#include <string>

#include "app/panels/DFilePanel.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "media/asset/MoxAsset.h"
#include "video/drawing/IPlayerCurrentFrame.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindowXp.h"

namespace {

// Saves the player's current frame as a still image. ExportFrameImage converts the frame before
// the save panel opens, so the file shows the frame from when the export began, even if playback
// moves on. The panel's callback hands that image to SaveFrameImage, which chooses the encoder by
// the path's extension. IsJpegPath serves both ends, judging the last destination for the
// suggested name and the chosen path for the writing.
bool IsJpegPath(const std::string& path) {
  return Zell::DPath::HasExtension(path, "jpeg") || Zell::DPath::HasExtension(path, "jpg");
}

}  // namespace

void SDocument::ExportFrameImage() {
  auto asset = CurrentAsset();
  if (!asset) {
    Zell::Log("failed to export video frame. no asset model.");
    return;
  }
  // The cast gives null both when there is no window controller and when it does not offer the
  // current frame.
  auto player = std::dynamic_pointer_cast<Tavrel::IPlayerCurrentFrame>(mainWindowController_());
  if (!player) {
    Zell::Log("failed to export video frame. no player controller.");
    return;
  }
  auto properties = player->CurrentVideoProperties();
  if (!properties) {
    Zell::Log("failed to export video frame. no video properties.");
    return;
  }
  const Tavrel::VideoSampleSet frame = player->CurrentSampleSet();
  if (!frame.videoSample) {
    Zell::Log("failed to export video frame. no current sample.");
    return;
  }
  auto image = ImageFromFrame(frame, properties, presentation(), false);
  if (!image) {
    Zell::Log("failed to export video frame. failed to convert cideo sample to image.");
    return;
  }

  auto preferences = Zell::DPrefs();
  const std::string previous =
      preferences ? preferences->AsStringForKeyPath(SDocument::kPreviousExportDestinationKey) : "";
  // After an export to "shot.jpg" the suggestion ends in ".jpeg". With nothing remembered, or
  // after a movie export, it ends in ".png".
  const bool jpeg = !previous.empty() && IsJpegPath(previous);
  const std::string readerPath = asset->ReaderPath();
  const std::string stem =
      readerPath.empty() ? Zell::Localize("Frame") : Zell::DPath::FilenameWithoutExtension(readerPath);
  // Frame 120 of "clip.mov" becomes "clip_120.png".
  const std::string name = stem + "_" + std::to_string(frame.videoSample->GetFrameNumber()) + (jpeg ? ".jpeg" : ".png");

  auto panel = Zell::DCreate<Zell::DFilePanel>();
  panel->SetTitle(Zell::Localize("Export single frame"));
  panel->AddFilter(Zell::Localize("PNG File"), "png");
  panel->AddFilter(Zell::Localize("JPEG File"), "jpeg");
  // The empty extension keeps the one already in the name. The source path is copied now, so the
  // preferences later record the asset the frame came from, even if the current one changes.
  panel->SaveFile(DefaultExportPath(name, std::string()),
                  [weak = weakSelf_, image, source = asset->path()](bool ok, std::string path) {
                    if (auto self = weak.lock()) self->SaveFrameImage(ok, path, image, source);
                  });
}

void SDocument::SaveFrameImage(bool ok, const std::string& path, const std::shared_ptr<Zell::DImage>& image,
                               const std::string& source) {
  // A cancelled panel leaves the remembered paths as they were.
  if (!ok || !image) return;
  Zell::Log("saving current video frame to: %s", path.c_str());
  bool written = false;
  // A path with some other extension, or none, is written as PNG.
  if (IsJpegPath(path)) {
    auto options = Zell::DCreate<Zell::DObject>();
    options->SetDoubleForKeyPath(Zell::DImageXp::kQuality, 1.0);
    written = image->SaveAsJPEG(path, options);
  } else {
    written = image->SaveAsPNG(path, nullptr);
  }
  if (!written) {
    const std::string message = Zell::Localize("Failed to write current video frame to image file: ") + path;
    if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(MainWindow())) {
      window->ShowError(message);
    } else {
      // Without a window the user is still told.
      Zell::DAlertXp::ThrowErrorAlert(
          Zell::Localize("Error"), message,
          Zell::Localize("Try again. If the problem continues, contact technical support."));
    }
  }
  if (auto preferences = Zell::DPrefs()) {
    // Stored as a pair, because DefaultExportPath reuses the destination's folder only for the
    // same source.
    preferences->SetStringForKeyPath(SDocument::kPreviousExportSourceKey, source);
    preferences->SetStringForKeyPath(SDocument::kPreviousExportDestinationKey, path);
  }
}
