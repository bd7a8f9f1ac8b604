#pragma once
// The generated clips of the end-to-end tests, made with the ffmpeg command on first use and kept in
// the build folder (e2e-clips), so that the tests of one run make each once. Every frame differs from
// its neighbours over the whole picture (a test pattern whose hue turns), so a screen crop names the
// frame it shows. The clips are tagged BT.709, so the player and ffmpeg convert their colours alike. Any thread; a clip
// is written under a temporary name and renamed when done.

#include <QSize>

#include <string>
#include <vector>

namespace tavrel::e2e {

struct ClipSpec {
  int width = 1280;
  int height = 720;
  double seconds = 10.0;
  int fps = 25;
  // Frames from one key frame to the next (one second at 25 fps).
  int gop = 25;
  // A sine tone of that frequency, or no sound track at 0.
  int toneHz = 440;
  // Above 0: the sound is stereo, toneHz on the left and a tone of this frequency on the right.
  int rightToneHz = 0;
  // Where the pattern's hue starts, in turns: clips of other starts show other pictures.
  double hueStart = 0.0;
  // A subtitle track whose one cue, this text, lasts the whole clip (none when empty).
  std::string subtitle;

  // The file name it is kept under, from its values.
  std::string Name() const;
};

// The small clip most tests play: 640 × 360, `seconds` long, the other values the defaults.
inline ClipSpec SmallClip(double seconds) {
  ClipSpec spec;
  spec.width = 640;
  spec.height = 360;
  spec.seconds = seconds;
  return spec;
}

// The path of the clip, made when missing; "" (with a test failure) when ffmpeg failed.
std::string Clip(const ClipSpec& spec = ClipSpec());

// The inspector's fixture: an MP4 of 20 s, 1280 x 720 at 25 fps in H.264 with reordered frames and a
// key frame every 10 s, its frame number burned in at the top left (over the turning pattern), the
// time code 01:00:00:00, two sound tracks (English stereo, 440 Hz left and 880 Hz right; French mono
// at 660 Hz), a mov_text subtitle and three chapters ("One", "Two", "Three") at 0, 7 and 14 s.
std::string InspectClip();
// The clip `name` in the clip folder, made from other clips when missing by ffmpeg with these
// arguments (the file it writes last); "" (with a failure) when ffmpeg failed.
std::string DerivedClip(const std::string& name, const std::vector<std::string>& arguments);

// The inspector's fixture in Matroska: its streams copied (the subtitle as SubRip), with its chapters.
std::string InspectMatroskaClip();
// A WebM of 2 s, 642 x 642 at 30 fps in VP9 with Opus sound at 440 Hz, its frame number burned in.
std::string Vp9WebmClip();

// A 2 s clip of 320 x 240 at `fps` (the turning pattern, no sound) in the codec ffmpeg's arguments
// `encode` give, written by ffmpeg's Matroska writer one frame a cluster, as `name` (".webm" or
// ".mkv"). With `nanoseconds` its timestamp scale is then made 1 ns (patch-media.py's
// nanosecond-timestamps), as libwebm and others write it, each frame at its nearest nanosecond;
// without, it keeps ffmpeg's 1 ms.
std::string TimeBaseClip(const std::string& name, int fps, const std::vector<std::string>& encode, bool nanoseconds);

// The time of frame `n` (its start) and the middle of its display.
inline double FrameTime(int n, int fps) { return double(n) / fps; }

}  // namespace tavrel::e2e
