#pragma once
// Pictures of the end-to-end tests: ffmpeg's own frame of a clip at a time, and the comparisons
// (root-mean-square error, blank checks). Pure functions; any thread.

#include <QImage>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

namespace tavrel::e2e {

// ffmpeg's frame at `seconds` into the clip (an exact seek: the first frame whose time is not before
// it), scaled bilinearly to `size` (the clip's own size when empty), its colours by the matrix the
// clip names (BT.601 when it names none). Null on failure.
QImage FfmpegFrame(const std::string& clip, double seconds, QSize size = QSize());
// `count` frames in a row from there, in one run of ffmpeg; fewer at the clip's end, none on failure.
std::vector<QImage> FfmpegFrames(const std::string& clip, double seconds, int count, QSize size = QSize());

// The root-mean-square difference of the two pictures' red, green and blue, from 0 (equal) to 1;
// both are first scaled (smoothly) to at most `compareWidth` pixels wide at b's size, so that a
// one-pixel shift or a different scaler counts little. 1 when either is null.
double Rmse(const QImage& a, const QImage& b, int compareWidth = 320);

// The index of the candidate nearest to the picture by Rmse, with its error.
struct Match {
  int index = -1;
  double rmse = 1.0;
};
Match BestMatch(const QImage& picture, const std::vector<QImage>& candidates);

// The standard deviation of the picture's luma, 0..255: near 0 for a blank (one-colour) picture.
double LumaSpread(const QImage& picture);
// Whether the picture holds more than one colour to speak of (LumaSpread above `spread`).
bool NotBlank(const QImage& picture, double spread = 8.0);
// The mean colour of a region, as 0..255 per channel.
struct MeanColour {
  double red = 0, green = 0, blue = 0;
};
MeanColour Mean(const QImage& picture, const QRect& region = QRect());

// Where the player shows its picture, from its layout: the video view fills the client area below
// the menu strip; the picture is fitted into it, centred, above a band of `reservedBelow` pixels (the
// strip under the picture, 56 in a window, 0 in full screen).
QRect FittedPicture(const QRect& area, QSize video, int reservedBelow);
// The height of the menu strip at the top of a client-area grab: the rows whose left edge has the
// strip's colour; 0 when the grab starts with something else.
int MenuStripHeight(const QImage& client);
// The player's scrubber track in a screen grab: in the band of `rowHeight` pixels at the bottom of the
// window's client area, the first row with a long white run (the track's top edge), as wide as the
// track, which leaves room for the buttons and read-outs at its ends; empty when there is none.
QRect ScrubberTrack(const QImage& screen, const QRect& client, int rowHeight);
// The row just above a scrubber track, where its playhead shows as a light column a pixel wide.
QRect PlayheadRow(const QRect& track);
// The playhead's x on the screen in a grab of PlayheadRow(track): the light's weighted centre, as the
// column may lie between two pixels; -1 when none shows.
double PlayheadX(const QImage& row, const QRect& track);
// Whether a playhead at `playhead` stands for the pointer at `pointerX`: it marks the start of the
// frame shown, which lies up to a frame's width (`frameWidth` pixels) left of the pointer.
bool PlayheadAtPointer(double playhead, int pointerX, double frameWidth);

}  // namespace tavrel::e2e
