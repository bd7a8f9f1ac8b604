// The audio path as the player drives it: the pull and the meters of its audio chain, the levels
// published by playing state, the master gain, the per-channel mutes and solos, and the mute of
// inactive players. The pull runs on the session's playback thread (see AudioChain.h); everything
// else is for the UI thread.
#include "playback/PlayerMediaXp.h"

#include <algorithm>
#include <cmath>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"
#include "playback/PlayerControllerXp.h"

using namespace Quillmarsh::Mox;

bool PlayerMediaXp::PullAudioSample(CAudioSample*& out) { return audio_.Pull(out); }

void PlayerMediaXp::ResetMeterLevels() { audio_.ResetMeterLevels(); }

bool PlayerMediaXp::SetMetering(bool on) { return audio_.SetMetering(on); }

bool PlayerMediaXp::GetMeterLevels(std::vector<double>& out) { return audio_.GetMeterLevels(out); }

bool PlayerMediaXp::IsFrontmostDocument() const {
  const std::shared_ptr<Zell::DObject> document = documentObject_.lock();
  const std::shared_ptr<Zell::DApplication> application = Zell::DApp();
  if (!document || !application) return false;
  return application->AsObjectForKeyPath(Zell::DApplicationXp::kFrontmostDocument) == document;
}

bool PlayerMediaXp::PreferenceBool(const std::string& key) const {
  const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs();
  return preferences && preferences->IsPopulatedForKeyPath(key) && preferences->AsBoolForKeyPath(key);
}

void PlayerMediaXp::UpdateMeterLevels() {
  const bool metering = Player().IsBusy() && audio_.Session() &&
                        !IsAudioSilent(audio_.Session().get(), audio_.Session()->Speed()) && IsFrontmostDocument();
  SetMetering(metering);
  std::vector<double> levels;
  if (metering) GetMeterLevels(levels);
  if (presentation_) presentation_->SetMeterLevels(std::move(levels));
}

void PlayerMediaXp::ApplyMasterGain() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  MoxPtr<CAssetAudioComposition> composition = model ? AudioComposition() : MoxPtr<CAssetAudioComposition>();
  if (composition) composition->SetMasterGain(float(model->AsDoubleForKeyPath("Volume")));
  Player().UpdateVolumeBars();
}

void PlayerMediaXp::ApplyChannelMutes() {
  MoxPtr<CAssetAudioComposition> composition = AudioComposition();
  if (!composition || !presentation_) return;
  const std::shared_ptr<Tavrel::AudioChannelMatrix> matrix = presentation_->channelMatrix();
  const std::vector<std::vector<bool>> silenced = matrix ? matrix->MutedChannels() : std::vector<std::vector<bool>>();
  const int32_t tracks = int32_t(presentation_->audioTracks().size());
  for (int32_t t = 0; t < tracks; ++t) {
    for (int32_t m = 0; m < composition->GetMappingCount(t); ++m) {
      int32_t source = 0;
      int32_t output = 0;
      float gain = 0.0f;
      float phase = 0.0f;
      if (composition->GetMapping(t, m, source, output, gain, phase) != kOK) continue;
      const bool off = size_t(t) < silenced.size() && source >= 0 && size_t(source) < silenced[t].size() &&
                       silenced[t][size_t(source)];
      composition->SetMapping(t, source, output, off ? 0.0f : 1.0f, phase);
    }
  }
}

// --- The inactive mute ---

void PlayerMediaXp::MuteInputsChanged() {
  if (Player().HasMedia()) UpdateInactiveMute(true);
}

bool PlayerMediaXp::InactiveMuteWanted() const {
  if (!HasAudioTracks()) return true;
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (model && model->AsBoolForKeyPath("Mute")) return true;
  return Player().Window() && PreferenceBool(kMuteInactives) && !IsFrontmostDocument();
}

void PlayerMediaXp::UpdateInactiveMute(bool deferred) {
  // Without a presentation there is nothing to decide: the session keeps what it was given.
  if (!audio_.Session() || !presentation_) return;
  const bool muted = InactiveMuteWanted();
  if (muted == audio_.Session()->Muted()) return;
  if (deferred) {
    Player().TransportModel()->PerformWhenReady(
        Player().Weakly([muted](PlayerControllerXp& player) { player.ApplySessionMute(muted); }));
    return;
  }
  audio_.Session()->SetMuted(muted);
  reposition_ = true;
}

void PlayerMediaXp::ApplySessionMute(bool muted) {
  if (!audio_.Session()) return;
  if (Player().IsBusy()) {
    // The run mutes by the rules again and decides from that whether audio plays.
    Player().Stop(PlayerControllerXp::kStopPlayback, Tavrel::PlayState::Restarting);
    Player().Run(0.0);
    return;
  }
  audio_.Session()->SetMuted(muted);
  reposition_ = true;
}
