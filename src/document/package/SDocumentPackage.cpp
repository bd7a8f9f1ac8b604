// The document's part in a store package export: filling the package settings from the document
// once the settings dialog is confirmed, and creating the package writer.

#include <vector>

#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "document/package/SiTunesStorePackageSettingsController.h"
#include "document/package/SiTunesStorePackager.h"
#include "media/asset/MoxAsset.h"
#include "media/time/MoxTimeCode.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"

namespace {

using Tavrel::SiTunesStorePackageAsset;

template <typename Track>
std::shared_ptr<Track> FirstTrackOfFile(const std::vector<std::shared_ptr<Track>>& tracks, const std::string& path) {
  for (const auto& track : tracks) {
    auto asset = track ? track->Asset() : nullptr;
    if (asset && asset->path() == path) return track;
  }
  return nullptr;
}

std::shared_ptr<SiTunesStorePackageAsset> DataFile(SiTunesStorePackageAsset::DataFileType type, const std::string& path,
                                                   const std::string* language) {
  auto entry = Zell::DCreate<SiTunesStorePackageAsset>();
  entry->fileType = type;
  entry->path = path;
  if (language) entry->locale = *language;
  return entry;
}

}  // namespace

void SDocument::OnPackageSettingsContinue(const std::string& button) {
  if (button != "Continue_Button") return;
  auto controller = packageSettingsController();
  auto settings = controller ? controller->settings() : nullptr;
  if (!settings) return;
  auto writer = Zell::DCreate<Tavrel::SiTunesStorePackager>();

  std::vector<std::shared_ptr<SChapter>> copies;
  for (const auto& chapter : chapters()) {
    if (!chapter) continue;
    auto copy = Zell::DCreate<SChapter>();
    copy->CopyFrom(chapter);
    copies.push_back(copy);
  }
  settings->chapters = copies;
  // The packaging thread reads the images: they are not to change under it.
  for (const auto& chapter : settings->chapters())
    if (auto image = chapter->image()) image->Freeze();

  auto current = presentation();
  auto video = current ? current->VideoTrack() : nullptr;
  if (video) settings->crop = video->cleanAperture();

  std::vector<std::shared_ptr<SiTunesStorePackageAsset>> files;
  auto model = documentModel();
  if (model) {
    const auto audioTracks = current ? current->audioTracks() : std::vector<std::shared_ptr<MoxAudioTrack>>();
    for (const auto& audio : model->secondaryAudio()) {
      if (!audio) continue;
      auto track = FirstTrackOfFile(audioTracks, audio->path());
      const std::string language = track ? track->language() : std::string();
      files.push_back(
          DataFile(SiTunesStorePackageAsset::DataFileType::Audio, audio->path(), track ? &language : nullptr));
    }
    std::vector<std::shared_ptr<MoxSubtitleTrack>> subtitleTracks;
    if (auto list = model->subtitleTrackController())
      for (const auto& object : list->arrangedObjects())
        if (auto track = Zell::DCast<MoxSubtitleTrack>(object)) subtitleTracks.push_back(track);
    for (const auto& subtitles : model->secondarySubtitles()) {
      if (!subtitles) continue;
      auto track = FirstTrackOfFile(subtitleTracks, subtitles->path());
      const std::string language = track ? track->language() : std::string();
      files.push_back(
          DataFile(SiTunesStorePackageAsset::DataFileType::Subtitles, subtitles->path(), track ? &language : nullptr));
    }
  }
  settings->secondaryFiles = files;

  const Zell::DSize rate = video ? video->framerate() : Zell::DSize();
  settings->titleTimecodeType = Tavrel::SiTunesStorePackageSettings::TimecodeTypeForFrameRate(
      rate.width, video ? rate.height : 0.0,
      [video] { return video->HasFirstSampleTimeCode() && video->FirstSampleTimeCode()->GetTimeCode().IsDropFrame(); });

  writer->SetSourcePath(path_());
  writer->InitializeWithSettings(std::string(), settings);
  packager = writer;
}
