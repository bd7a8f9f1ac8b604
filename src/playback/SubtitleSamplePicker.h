#pragma once
// The subtitle in force at a video frame: the cursor over the chosen subtitle or caption track, the
// time scale of its converter and the end of the track in that scale. Built by media loading; the
// reads of the player attach its samples to the frames they decode. One thread at a time (the
// player's read paths never run together).

#include <cstdint>

#include "media/tracks/MoxSubtitleCursor.h"
#include "mox/time/CTimeScale.h"
#include "video/drawing/VideoSampleSet.h"

namespace Tavrel {

class SubtitleSamplePicker {
 public:
  enum class Pick {
    kPicked,   // the sample in force (a subtitle or a gap) is in the set
    kNothing,  // no sample there (outside the track, a failed read or drawing)
    kNotYet,   // the converter's scan has not reached the time: ask again later
  };

  SubtitleSamplePicker(MoxSubtitleCursor cursor, Quillmarsh::Mox::CTimeScale timeScale, int64_t end)
      : cursor_(std::move(cursor)), timeScale_(timeScale), end_(end) {}

  // Attaches the subtitle sample at the ticks, and its drawing, to the set.
  Pick PickInto(int64_t ticks, VideoSampleSet& set);
  // Ends the converter's use; later picks find nothing.
  void End();

 private:
  MoxSubtitleCursor cursor_;
  Quillmarsh::Mox::CTimeScale timeScale_;
  int64_t end_;
};

}  // namespace Tavrel
