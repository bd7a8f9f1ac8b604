/*
 * Turns a tick count into a frame number and then into time code text. The track is looked up
 * through the running application on each call, so the text follows whichever track the inspector
 * shows at that moment. When the application, controller, track, properties or object is absent,
 * the base class formats the value instead.
 */
#include "inspector/formats/STicksTimecodeFormat.h"

#include <cstdint>
#include <limits>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/time/CTimeCode.h"

using Quillmarsh::Mox::CTimeCode;

std::string STicksTimecodeFormat::FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) {
  const std::shared_ptr<Zell::DApplication> app = Zell::DApp();
  const std::shared_ptr<Zell::DAppController> application = app ? app->Controller() : nullptr;
  const auto track =
      application ? Zell::DCast<MoxVideoTrack>(application->AsObjectForKeyPath(kVideoTrackPath)) : nullptr;
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties;
  if (track) properties = track->VideoProperties();
  // A track without a frame duration has no frames to count.
  if (!object || !properties || properties->GetFrameDuration() <= 0) return DFormatter::FormatValue(object, keyPath);

  const int64_t ticks = object->AsInt64ForKeyPath(keyPath);
  // Integer division drops the part of a frame already elapsed: with a frame duration of 1001, a
  // track time of 5500 gives frame 5, the same as 5005.
  const int64_t frames = track->FromTicks(ticks) / properties->GetFrameDuration();
  // Must come before FromFrames, so that a count above the 32-bit maximum shows the placeholder.
  if (frames > std::numeric_limits<int32_t>::max()) return kOutOfRange;
  const auto rate = properties->GetFrameRate();
  CTimeCode code(static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator), false);
  code.FromFrames(frames);
  char text[CTimeCode::kStringSize];
  return code.ToString(text, ';');
}
