#pragma once
// The files the inspector is tried on, against what ffprobe reports of them: H.264 1080p with AAC
// stereo; ProRes with 5.1 PCM, a time code from 01:00:00:00 and two chapters; 10-bit HEVC in BT.2020
// with two audio languages, a SubRip track and the tags of a file remuxed from MP4; an anamorphic
// 720x576 picture; an audio-only mono FLAC; HEVC in HLG that a display matrix turns a quarter, with
// AC-3 in 5.1 with side channels; VP9 of less than a second and Opus in WebM with a title and an
// artist; MP3 with the same tags. Each is made with the ffmpeg command on first use, with the subtitle and chapter
// files its arguments name.

#include <fstream>
#include <string>

#include "support/GeneratedClips.h"

namespace tavrel::test {

struct InspectedClip {
  const char* name;
  // ffmpeg's, before the output file; "@SUBTITLES@" and "@CHAPTERS@" stand for the side files.
  const char* arguments;
};

inline const InspectedClip kInspectedClips[] = {
    {"shown-h264-aac.mp4",
     "-f lavfi -i testsrc=size=1920x1080:rate=25:duration=2 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=2 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2 -f mp4"},
    {"shown-prores-51-chapters.mov",
     "-f lavfi -i testsrc=size=640x360:rate=25:duration=3 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
     "-i @CHAPTERS@ -map 0 -map 1 -map_chapters 2 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le "
     "-ac 6 -timecode 01:00:00:00 -f mov"},
    {"shown-hevc-2020-srt.mkv",
     "-f lavfi -i testsrc=size=320x240:rate=30:duration=2 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
     "-f lavfi -i sine=frequency=880:sample_rate=44100:duration=2 -i @SUBTITLES@ -map 0 -map 1 -map 2 -map 3 "
     "-c:v libx265 -preset ultrafast -x265-params log-level=none -pix_fmt yuv420p10le -color_primaries bt2020 "
     "-color_trc smpte2084 -colorspace bt2020nc -c:a aac -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra "
     "-c:s srt -metadata:s:s:0 language=ger -metadata MAJOR_BRAND=isom -metadata MINOR_VERSION=512 "
     "-metadata COMPATIBLE_BRANDS=isomiso2avc1mp41 -f matroska"},
    {"shown-anamorphic.mov",
     "-f lavfi -i testsrc=size=720x576:rate=25:duration=2 -vf setsar=16/15 -c:v libx264 -preset ultrafast "
     "-pix_fmt yuv420p -f mov"},
    {"shown-audio-mono.flac", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 1 -c:a flac -f flac"},
    {"shown-hevc-turned-hlg.mp4",
     "-noautorotate -i @TURNED@ -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.5 -map 0:v -map 1:a "
     "-c:v libx265 -preset ultrafast -x265-params log-level=none -pix_fmt yuv420p10le -color_primaries bt2020 "
     "-color_trc arib-std-b67 -colorspace bt2020nc -c:a ac3 -af 'aformat=channel_layouts=5.1(side)' -f mp4"},
    {"shown-vp9-opus-tags.webm",
     "-f lavfi -i testsrc=size=320x240:rate=25:duration=0.8 -f lavfi -i "
     "sine=frequency=440:sample_rate=48000:duration=1.5 "
     "-pix_fmt yuv420p -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus -metadata title=Shown -metadata "
     "artist=Someone "
     "-f webm"},
    {"shown-audio-tags.mp3",
     "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5 -c:a libmp3lame -metadata title=Shown "
     "-metadata artist=Someone -f mp3"},
};

// The clip in the folder, made when missing; empty when ffmpeg failed.
inline std::string MadeInspectedClip(const std::string& folder, const InspectedClip& clip) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const auto side = [&folder](const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    if (!std::filesystem::exists(path))
      WriteAtomically(path, [&text](const std::string& output) { return bool(std::ofstream(output) << text); });
    return path;
  };
  std::string arguments = clip.arguments;
  const auto put = [&arguments](const std::string& mark, const std::string& path) {
    if (const size_t at = arguments.find(mark); at != std::string::npos)
      arguments.replace(at, mark.size(), "'" + path + "'");
  };
  put("@SUBTITLES@",
      side("inspected-subtitles.srt",
           "1\n00:00:00,200 --> 00:00:01,000\nFirst line\n\n2\n00:00:01,200 --> 00:00:01,800\nSecond\n"));
  // A clip that the fixtures' script turns a quarter clockwise with a display matrix, which this
  // ffmpeg command writes none of; with -noautorotate the matrix goes into what is made of it.
  put("@TURNED@", (std::filesystem::path(folder).parent_path() / "display-cw.mp4").string());
  put("@CHAPTERS@", side("inspected-chapters.txt",
                         ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Opening\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Second Part\n"));
  return GeneratedClip(folder, clip.name, arguments);
}

}  // namespace tavrel::test
