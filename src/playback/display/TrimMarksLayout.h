#pragma once
// Where the scrubber shows the trim points: the shades over the trimmed-off ends of the track and the
// two handles, from the trim points in ticks and the track's centre and width. Any thread.

#include <cstdint>

namespace Tavrel {

struct TrimMarksLayout {
  struct Shade {
    bool visible = false;
    double width = 0.0;
    double x = 0.0;  // the shade's anchor: the track's left end (in) or right end (out)
  };
  Shade in;   // before the trim-in point
  Shade out;  // after the last frame kept
  bool handlesVisible = false;
  double inHandleX = 0.0;
  double outHandleX = 0.0;
  double y = 0.0;

  // editing: the presentation is in its edit mode (otherwise nothing shows). endTicks is the last
  // seekable time; lastOutTicks the trim-out (or the duration) less one video frame. Without a
  // positive end there is no track to mark and nothing shows.
  static TrimMarksLayout Compute(bool editing, int64_t endTicks, int64_t trimInTicks, int64_t lastOutTicks,
                                 double centreX, double centreY, double trackWidth);
};

}  // namespace Tavrel
