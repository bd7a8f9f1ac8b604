#!/usr/bin/env bash
# Generates the small media files the media-layer tests read, into the folder given as $1.
# Everything is made from synthetic sources with the ffmpeg command and, for what it cannot write, the
# program given as $2 (the build's subtitle fixture maker); nothing is downloaded.
# Re-running regenerates only what is missing (delete the folder to start over).
set -euo pipefail
out=${1:?usage: make-fixtures.sh <folder> [subtitle-fixture-maker]}
maker=${2:-}
patch=$(cd "$(dirname "$0")" && pwd)/patch-media.py
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
make() {  # make <file> <ffmpeg arguments...>: writes through a temporary name so a failure leaves nothing
  local file=$1; shift
  [[ -s $file ]] && return 0
  local tmp="tmp-$file"
  ff "$@" "$tmp"
  mv "$tmp" "$file"
}

cat > subtitles.srt <<'SRT'
1
00:00:00,200 --> 00:00:01,000
Hello

2
00:00:01,200 --> 00:00:01,800
World
SRT

# EIA-608 pop-on captions, two lines of byte pairs with odd parity.
printf 'Scenario_V1.0\n\n00:00:00:05\t9420 9420 94ae 94ae 9452 9452 c8e5 ecec ef80 942f 942f\n\n00:00:01:10\t942c 942c\n\n' > captions.scc

# QuickTime: H.264 320x240 25 fps, two AAC stereo tracks, a mov_text track, a time code and metadata.
make quicktime.mov \
  -f lavfi -i testsrc=size=320x240:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -f lavfi -i sine=frequency=880:sample_rate=48000:duration=2 \
  -i subtitles.srt \
  -map 0:v -map 1:a -map 2:a -map 3:s \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 10 \
  -c:a aac -ac 2 -b:a 64k -c:s mov_text \
  -timecode 01:00:00:00 -metadata title="Fixture Title" -metadata artist="Fixture Artist" \
  -metadata:s:a:0 language=ger -metadata:s:a:1 language=fre -metadata:s:s:0 language=eng \
  -f mov

# ProRes 422 HQ with 24-bit PCM 5.1, no time code.
make prores.mov \
  -f lavfi -i testsrc=size=320x240:rate=25:duration=1 \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1,aformat=channel_layouts=5.1" \
  -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le -f mov

# MPEG-2 interlaced (top field first) in MPEG-TS with AC-3 5.1.
make mpeg2.ts \
  -f lavfi -i testsrc=size=720x576:rate=25:duration=1 \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1,aformat=channel_layouts=5.1" \
  -c:v mpeg2video -flags +ildct+ilme -top 1 -b:v 2M -c:a ac3 -b:a 192k -f mpegts

# 29.97 fps with a drop-frame time code.
make dropframe.mov \
  -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -timecode "01:00:00;00" -f mov

# H.264 with a QuickTime c608 caption track muxed from the SCC file.
make captions.mov \
  -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=2 -i captions.scc \
  -map 0:v -map 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s copy -f mov

# Thirty audio streams (more than a presentation takes).
args=()
maps=()
for i in $(seq 0 29); do
  args+=(-f lavfi -i "sine=frequency=$((200 + 10 * i)):sample_rate=8000:duration=0.5")
  maps+=(-map "$i:a")
done
make audio30.mka "${args[@]}" "${maps[@]}" -c:a pcm_s16le -f matroska

# Seventy audio streams: more than the reader takes of one kind.
maps70=()
for i in $(seq 70); do maps70+=(-map 0:a); done
make audio70.mka -f lavfi -i sine=frequency=300:sample_rate=8000:duration=0.2 "${maps70[@]}" -c:a pcm_s16le -f matroska

# A title that is not UTF-8 (Latin-1 bytes), which must leave the reader as valid UTF-8.
make badutf8.mka -f lavfi -i sine=frequency=300:sample_rate=8000:duration=0.2 \
  -metadata title="$(printf 'Caf\xe9 \xff')" -c:a pcm_s16le -f matroska

# A WAV file, the simplest container, for the fuzzer's seed corpus.
make tone.wav -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.2 -c:a pcm_s16le -f wav

# Raw MPEG-2 video, whose container code is shared by several of FFmpeg's demuxers.
make mpeg2.m2v -f lavfi -i testsrc=size=160x120:rate=25:duration=0.4 -c:v mpeg2video -f mpeg2video

# MPEG-2 in MPEG-TS whose only time code is the one of its GOP headers: 25 fps from 10:00:00:00, and
# 29.97 fps drop-frame from 01:00:00;00.
make gop-timecode.ts -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -c:v mpeg2video -g 12 -timecode 10:00:00:00 -f mpegts
make gop-dropframe.ts -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=1 \
  -c:v mpeg2video -g 15 -timecode "01:00:00;00" -f mpegts

# Damaged files: zero length and cut off inside the movie.
: > empty.mov
if [[ ! -s truncated.mov ]]; then head -c 3000 quicktime.mov > truncated.mov; fi

# Files that refer to other files: the reader must refuse to follow them.
printf '#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nquicktime.mov\n#EXT-X-ENDLIST\n' > playlist.m3u8
printf 'ffconcat version 1.0\nfile quicktime.mov\n' > list.ffconcat

# Decoding: H.264 with B-frames and 25-frame GOPs, stereo 16-bit PCM with a 440 Hz tone (amplitude 0.5)
# in the left channel and silence in the right.
make decode-h264.mov \
  -f lavfi -i testsrc2=size=320x240:rate=25:duration=4 \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=4,volume=4" \
  -f lavfi -i "anullsrc=r=48000:cl=mono" \
  -filter_complex "[1:a][2:a]amerge=inputs=2[a]" -map 0:v -map "[a]" \
  -c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p -c:a pcm_s16le -shortest \
  -timecode 01:00:00:00 -f mov

# Interlaced MPEG-2 (top field first, open GOPs) in MPEG-TS with AC-3 5.1.
make decode-mpeg2i.ts \
  -f lavfi -i testsrc2=size=352x288:rate=50:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -vf "tinterlace=interleave_top,fieldorder=tff" -map 0:v -map 1:a \
  -c:v mpeg2video -flags +ildct+ilme -top 1 -g 12 -bf 2 -b:v 2M -c:a ac3 -ac 6 -f mpegts

# ProRes 422 HQ with 24-bit PCM.
make decode-prores.mov \
  -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -map 0:v -map 1:a -c:v prores_ks -profile:v 3 -c:a pcm_s24le -f mov

# Media model: thirty PCM audio streams beside a subtitle track and a title, in QuickTime.
args=()
maps=()
for i in $(seq 0 29); do
  args+=(-f lavfi -i "sine=frequency=$((200 + 10 * i)):sample_rate=8000:duration=0.5")
  maps+=(-map "$i:a")
done
make media-audio30.mov "${args[@]}" -i subtitles.srt "${maps[@]}" -map 30:s \
  -c:a pcm_s16le -c:s mov_text -metadata title="Thirty Tracks" -f mov

# Media model: exactly as many audio streams as an asset loads.
args=()
maps=()
for i in $(seq 0 27); do
  args+=(-f lavfi -i "sine=frequency=$((200 + 10 * i)):sample_rate=8000:duration=0.2")
  maps+=(-map "$i:a")
done
make media-audio28.mov "${args[@]}" "${maps[@]}" -c:a pcm_s16le -f mov

# Media model: a 1920x1080 picture whose language is stored in its bibliographic form, and 720x480 at
# 30000/1001 without a time code.
make media-1080.mov -f lavfi -i testsrc=size=1920x1080:rate=25:duration=0.4 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -metadata:s:v:0 language=ger -f mov
make media-ntsc.mov -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=0.5 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mov

# A time code at 25 fps whose single time-code sample the tests split in two (a break in the count):
# the ffmpeg command writes one time-code sample per movie.
make timecode-source.mov \
  -f lavfi -i testsrc=size=160x120:rate=25:duration=2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -timecode 01:00:00:00 -f mov

# Pass-through: H.264 with B-frames and 25-frame GOPs, AC-3 stereo and E-AC-3 5.1, and raw AC-3 and
# E-AC-3 streams (several sync frames back to back).
make passthrough.mov \
  -f lavfi -i testsrc2=size=320x240:rate=25:duration=3 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 \
  -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=3,aformat=channel_layouts=5.1" \
  -map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p \
  -c:a:0 ac3 -ac:a:0 2 -c:a:1 eac3 -timecode 10:00:00:00 -f mov
# PNG pictures of a half-transparent red (alpha 127): exports into a 4:4:4 flavour keep the alpha.
make alpha.mov -f lavfi -i "color=c=red@0.5:size=160x120:rate=25:duration=0.4,format=rgba" -c:v png -f mov
make tone.ac3 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -c:a ac3 -b:a 192k -f ac3
make tone.eac3 -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.5,aformat=channel_layouts=5.1" -c:a eac3 -f eac3
# MPEG-1 Layer II stereo in MPEG-TS and in QuickTime.
make mp2-stereo.ts -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:v mpeg2video -c:a mp2 -b:a 192k -f mpegts
make mp2-stereo.mov -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:v mpeg4 -c:a mp2 -b:a 192k -f mov
# DTS and TrueHD: their decoders know the sample format only once they have decoded a frame.
make tone-dts.mkv -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:a dca -strict -2 -f matroska
make tone-truehd.mkv -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:a truehd -strict -2 -f matroska

# Opening and probing. Streams that appear only in the packets: FLV, an MPEG program stream, and LATM
# AAC in MPEG-TS (whose codec the header does not name).
make probe-flv.flv -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:v flv1 -c:a aac -f flv
make probe-ps.mpg -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:v mpeg2video -c:a mp2 -f vob
make probe-latm.ts -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a aac -mpegts_flags latm -f mpegts
# A transport stream joined to one with a program of its own on other PIDs, which is announced only
# once the first packets are read: 10 s of pictures at 5 fps, then 1 s of pictures and a tone.
if [[ ! -s late-program.ts ]]; then
  make late-part1.ts -f lavfi -i testsrc=size=160x120:rate=5:duration=10 -c:v mpeg2video -f mpegts
  make late-part2.ts -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 \
    -c:v mpeg2video -c:a mp2 -mpegts_service_id 7 -mpegts_pmt_start_pid 0x1500 -mpegts_start_pid 0x300 -f mpegts
  cat late-part1.ts late-part2.ts > tmp-late-program.ts
  mv tmp-late-program.ts late-program.ts
fi
# Channel layouts and rates that only the codec's configuration holds: AAC mono and 5.1 in MP4, whose
# sample entries give a channel count alone; fragmented Opus from a 16 kHz source whose sample entry
# says 16 kHz, as some writers store it (the ffmpeg command writes 48 kHz: the two bytes are patched).
make layout-mono.m4a -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a aac -ac 1 -f mp4
make layout-51.mp4 -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1,aformat=channel_layouts=5.1" \
  -c:a aac -f mp4
if [[ ! -s opus-16k.mp4 ]]; then
  ff -f lavfi -i sine=frequency=440:sample_rate=16000:duration=1 -c:a libopus \
    -movflags frag_keyframe+empty_moov -f mp4 tmp-opus-16k.mp4
  # The sample rate (16.16 fixed point) lies 28 bytes after the sample entry's 'Opus' type.
  at=$(grep -obUaP 'Opus' tmp-opus-16k.mp4 | head -1 | cut -d: -f1)
  printf '\x3e\x80' | dd of=tmp-opus-16k.mp4 bs=1 seek=$((at + 28)) conv=notrunc status=none
  mv tmp-opus-16k.mp4 opus-16k.mp4
fi
# Vorbis in Ogg, and a copy cut off inside its headers, whose open must fail as an error.
make tone-vorbis.ogg -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a libvorbis -f ogg
if [[ ! -s damaged-vorbis.ogg ]]; then head -c 3000 tone-vorbis.ogg > damaged-vorbis.ogg; fi
# Sample-exact audio seeking: two seconds of seeded noise (any shift shows) in codecs with priming and
# overlapping blocks, each beside the ffmpeg command's own decode of it (32-bit float, "<file>.f32"). AAC
# without noise substitution, whose generator a decode from a seek point cannot restore.
noise=anoisesrc=color=pink:sample_rate=48000:amplitude=0.5:seed=21:duration=2
make seek-aac.m4a -f lavfi -i "$noise" -c:a aac -aac_pns 0 -b:a 96k -f mp4
make seek-aac.mkv -f lavfi -i "$noise" -c:a aac -aac_pns 0 -b:a 96k -f matroska
make seek-mp3.mp3 -f lavfi -i "$noise" -c:a libmp3lame -b:a 128k -f mp3
make seek-mp3.avi -f lavfi -i "$noise" -c:a libmp3lame -b:a 128k -f avi
make seek-vorbis.ogg -f lavfi -i "$noise" -c:a libvorbis -f ogg
make seek-opus.ogg -f lavfi -i "$noise" -c:a libopus -b:a 64k -f ogg
make seek-opus.webm -f lavfi -i "$noise" -c:a libopus -b:a 64k -f webm
# Matroska's millisecond clock against frames of another length: lossless ALAC (4096-sample frames at
# 48 kHz), Vorbis in WebM at 12 kHz (short and long blocks); MP3 at 44.1 kHz whose frames are 417 and
# 418 bytes long, behind a Xing 'Info' header.
make seek-alac.mka -f lavfi -i "$noise" -c:a alac -f matroska
make seek-vorbis-12k.webm -f lavfi -i "anoisesrc=color=pink:sample_rate=12000:amplitude=0.5:seed=21:duration=2" \
  -c:a libvorbis -f webm
make seek-mp3-info.mp3 -f lavfi -i "anoisesrc=color=pink:sample_rate=44100:amplitude=0.5:seed=21:duration=2" \
  -c:a libmp3lame -b:a 128k -f mp3
for f in seek-aac.m4a seek-aac.mkv seek-mp3.mp3 seek-mp3.avi seek-vorbis.ogg seek-opus.ogg seek-opus.webm \
  seek-alac.mka seek-vorbis-12k.webm seek-mp3-info.mp3; do
  make "$f.f32" -i "$f" -map 0:a:0 -c:a pcm_f32le -f f32le
done
# Seeking in every container kind: three seconds of a moving picture at 25 fps, 12-frame GOPs, with
# B-frames where the codec has them. The seek tests compare every seek with a straight decode.
seekv=(-f lavfi -i testsrc2=size=160x120:rate=25:duration=3)
x264=(-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p)
make seek-h264.mp4 "${seekv[@]}" "${x264[@]}" -f mp4
# Interlaced H.264 (macroblock-adaptive frame/field coding), whose pictures may be fields.
make seek-h264i.mp4 "${seekv[@]}" "${x264[@]}" -flags +ildct+ilme -x264-params interlaced=1:tff=1 -f mp4
make seek-h264.mkv "${seekv[@]}" "${x264[@]}" -f matroska
make seek-vp9.webm "${seekv[@]}" -c:v libvpx-vp9 -g 12 -b:v 200k -deadline realtime -f webm
make seek-h264.ts "${seekv[@]}" "${x264[@]}" -f mpegts
make seek-mpeg2.mpg "${seekv[@]}" -c:v mpeg2video -g 12 -bf 2 -b:v 1M -f mpeg
make seek-h264.flv "${seekv[@]}" "${x264[@]}" -f flv
make seek-mpeg4.avi "${seekv[@]}" -c:v mpeg4 -g 12 -bf 2 -q:v 4 -f avi
make seek-theora.ogv "${seekv[@]}" -c:v libtheora -g 12 -q:v 6 -f ogg
make seek-mpeg2.mxf "${seekv[@]}" -c:v mpeg2video -g 12 -bf 2 -b:v 1M -f mxf
# Matroska whose video starts after its sound: the AAC encoder's priming moves every stream's time by
# 23 ms, and only the sound starts at 0. H.264 with B-frames and HEVC.
seeka=(-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac -b:a 64k)
make seek-h264-aac.mkv "${seekv[@]}" "${seeka[@]}" "${x264[@]}" -f matroska
make seek-hevc-aac.mkv "${seekv[@]}" "${seeka[@]}" -c:v libx265 -preset ultrafast \
  -x265-params "keyint=12:min-keyint=12:bframes=2:log-level=error" -pix_fmt yuv420p -f matroska
# Variable frame rate: every third frame left out, so frames lie 40 and 80 ms apart (the average rate,
# 16.7 fps, is no frame's duration); the same frames in Matroska, whose header then names 59 ms.
make seek-vfr.mp4 "${seekv[@]}" -vf "select='not(eq(mod(n\,3)\,2))'" -fps_mode vfr "${x264[@]}" -f mp4
make seek-vfr.mkv -i seek-vfr.mp4 -c copy -f matroska
# An MP4 cut by stream copy in the middle of a GOP: its edit starts on frames whose key frame is not in
# the file, the first key frame follows the edit's start.
make seek-edit-before-key.mp4 -i seek-h264.mp4 -ss 0.3 -c copy -copyinkf -f mp4
# H.264 in MP4 (with the edit list of its B-frames' delay) in open three-frame GOPs, I/B/B/I/B/B: the
# last picture is a P-frame that the decoder gives only when it starts before the last key frame.
make seek-ibb-open-gop.mp4 -f lavfi -i testsrc2=size=160x120:rate=25:duration=2 \
  -c:v libx264 -preset ultrafast -g 3 -bf 2 -x264-params open-gop=1:b-adapt=0:scenecut=0:b-pyramid=0 \
  -pix_fmt yuv420p -f mp4
# The same in twelve frames, video only: I I B B I B B I B B P B in decoding order, each I after the first
# an open GOP's, and the edit list of the B-frames' delay.
make seek-iibbibb-edit.mp4 -f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 12 \
  -c:v libx264 -preset ultrafast -g 3 -bf 2 -x264-params open-gop=1:b-adapt=0:scenecut=0:b-pyramid=0 \
  -pix_fmt yuv420p -f mp4
# The same twelve frames at one frame a second on a 16384-unit clock, where a second back from a
# picture stays inside its group.
make seek-iibbibb-1fps.mp4 -f lavfi -i testsrc2=size=160x120:rate=1 -frames:v 12 \
  -c:v libx264 -preset ultrafast -g 3 -bf 2 -x264-params open-gop=1:b-adapt=0:scenecut=0:b-pyramid=0 \
  -pix_fmt yuv420p -video_track_timescale 16384 -f mp4
# MPEG-TS whose packets' key flags cannot be trusted for seeking: HEVC with open GOPs (leading
# pictures after each recovery point) and MPEG-4 part 2 with B-frames.
# HEVC with B-frames and open GOPs in MP4, twice (the second track a copy of the first).
make src-seek-hevc.mp4 "${seekv[@]}" -c:v libx265 -preset ultrafast \
  -x265-params "keyint=12:min-keyint=12:bframes=2:open-gop=1:log-level=error" -pix_fmt yuv420p -tag:v hvc1 -f mp4
make seek-hevc-two-tracks.mp4 -i src-seek-hevc.mp4 -i src-seek-hevc.mp4 -map 0:v -map 1:v -c copy -f mp4
make seek-hevc.ts "${seekv[@]}" -c:v libx265 -preset ultrafast -x265-params "keyint=12:min-keyint=12:bframes=2:open-gop=1:log-level=error" -pix_fmt yuv420p -f mpegts
make seek-mpeg4.ts "${seekv[@]}" -c:v mpeg4 -g 12 -bf 2 -q:v 4 -f mpegts

# ASS subtitles in Matroska whose only event starts 1.2 s in (Matroska stores no packet before it).
cat > late.ass <<'ASS'
[Script Info]
ScriptType: v4.00+
PlayResX: 320
PlayResY: 240

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,DejaVu Sans,32,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:01.20,0:00:01.80,Default,,0,0,0,,Late
ASS
make subtitles-late.mkv "${seekv[@]}" -i late.ass -map 0:v -map 1:s "${x264[@]}" -c:s ass -t 2 -f matroska
# The same with an event from the start and AAC sound, which starts before the video: the first frame
# shown on open carries it.
sed 's/^Dialogue: .*/Dialogue: 0,0:00:00.00,0:00:01.80,Default,,0,0,0,,Open/' late.ass > open.ass
make subtitles-open.mkv "${seekv[@]}" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -i open.ass \
  -map 0:v -map 1:a -map 2:s "${x264[@]}" -c:a aac -c:s ass -t 2 -f matroska

# Display matrices, which the ffmpeg command of this release does not write: a clip whose track header
# (the file's first) gets the matrix after writing: a quarter turn clockwise in MP4 (a phone held
# upright), a quarter turn the other way and a mirror in QuickTime. Beside each, the first picture as the
# ffmpeg command shows it, turned by its own filter, in BGRA.
matrixed() {  # matrixed <file> <format> <36 matrix bytes, printf escapes> <filter>
  local file=$1 format=$2 bytes=$3 filter=$4
  if [[ ! -s $file ]]; then
    ff -f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "${x264[@]}" -f "$format" "tmp-$file"
    local at
    at=$(grep -obUaP 'tkhd' "tmp-$file" | head -1 | cut -d: -f1)
    # The matrix lies 40 bytes into a version-0 track header's body.
    printf "$bytes" | dd of="tmp-$file" bs=1 seek=$((at + 44)) conv=notrunc status=none
    mv "tmp-$file" "$file"
  fi
  make "$file.bgra" -noautorotate -i "$file" -vf "$filter" -frames:v 1 -pix_fmt bgra -f rawvideo
}
unit='\x00\x01\x00\x00' minus='\xff\xff\x00\x00' zero='\x00\x00\x00\x00' w='\x40\x00\x00\x00'
matrixed display-cw.mp4 mp4 "$zero$unit$zero$minus$zero$zero"'\x00\xf0\x00\x00'"$zero$w" transpose=clock
matrixed display-ccw.mov mov "$zero$minus$zero$unit$zero$zero$zero"'\x01\x40\x00\x00'"$w" transpose=cclock
matrixed display-mirror.mov mov "$minus$zero$zero$zero$unit$zero"'\x01\x40\x00\x00'"$zero$w" hflip

# Raw H.264 and HEVC streams for the time-code message tests, which write a message into the first
# picture (no encoder here writes a clock timestamp): the H.264 stream's parameters announce the picture
# structure, as the picture timing message needs.
make sei-base.h264 -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -c:v libx264 -preset ultrafast -x264-params "keyint=10:pic-struct=1" -pix_fmt yuv420p -f h264
make sei-base.hevc -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -c:v libx265 -preset ultrafast -x265-params "keyint=10:bframes=0:log-level=error" -pix_fmt yuv420p -f hevc

# AAC in an M4A with a cover picture (a stream without packets): still indexed from the sample table.
make cover.m4a -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -f lavfi -i color=c=red:size=64x64:duration=1 \
  -map 0 -map 1 -frames:v 1 -c:a aac -c:v png -disposition:v:0 attached_pic -f ipod

# Captions in the pictures (CC1-CC4 and 708 services 1 to 6) and a 2,000-event DVD subtitle track, from
# the build's own program: the ffmpeg command attaches no A/53 data (to HEVC none at all) and encodes
# DVD subtitles only from bitmaps. MPEG-2 in MPEG-TS as broadcast carries it; H.264 with B-frames in
# MP4; HEVC with B-frames in MP4 (length-prefixed units) and in MPEG-TS (start codes). The caption
# files are named apart from the earlier ones of two 708 services, which a kept folder may still hold.
if [[ -n $maker ]]; then
  made() {  # made <file> <maker arguments...>: as make, through the program
    local file=$1; shift
    [[ -s $file ]] && return 0
    "$maker" "$1" "tmp-$file" "${@:2}"
    mv "tmp-$file" "$file"
  }
  made cc-h264.mp4 captions h264 10
  made cc-mpeg2.ts captions mpeg2 10
  made cc-hevc.mp4 captions hevc 10
  made cc-hevc.ts captions hevc 10
  made dvdsub-2000.mkv dvdsub 2000
  # Seeking in Matroska beside a VobSub track (the DVD subtitles' first three seconds).
  make seek-vobsub.mkv -i seek-h264.mkv -i dvdsub-2000.mkv -map 0:v -map 1:s -c copy -t 3 -f matroska
  # FFmpeg's own 608 decoder over the same data (its decoders hand it the pictures' caption data), field
  # 1 as SRT: what the converter's CC1 and CC2 together must equal.
  make cc-h264.cc1.srt -f lavfi -i "movie=cc-h264.mp4[out0+subcc]" -map 0:1 -c:s srt -f srt
  make cc-hevc.cc1.srt -f lavfi -i "movie=cc-hevc.mp4[out0+subcc]" -map 0:1 -c:s srt -f srt
fi
# AAC in MP4 whose edit ends 864 samples into the last frame (59,232 samples), beside the ffmpeg
# command's decode, which keeps the whole frame.
make aac-edit-end.m4a -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:amplitude=0.5:seed=21:duration=1.234" \
  -c:a aac -aac_pns 0 -b:a 96k -f mp4
make aac-edit-end.m4a.f32 -i aac-edit-end.m4a -map 0:a:0 -c:a pcm_f32le -f f32le

# Files of real-world writers the ffmpeg command does not write, made by patching what it writes with
# scripts/patch-media.py (each edit documented there).
patched() {  # patched <file> <source> <edit> [arguments...]: as make, through the patch helper
  local file=$1 source=$2 edit=$3; shift 3
  [[ -s $file ]] && return 0
  python3 "$patch" "$edit" "$source" "tmp-$file" "$@"
  mv "tmp-$file" "$file"
}
# Tracks without a decoder in FFmpeg 5.1, each beside tracks that play: AC-4 sound (an AC-3 track's
# sample description renamed) beside H.264, VVC pictures (an HEVC track's renamed) beside AAC, and
# Dolby Vision pictures in a 'dav1' description (an AV1 track's renamed).
make src-undecodable-ac3.mp4 -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a ac3 -b:a 96k -f mp4
patched undecodable-ac4.mp4 src-undecodable-ac3.mp4 entry-type ac-3 ac-4
make src-undecodable-hevc.mp4 -f lavfi -i testsrc=size=176x144:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p -tag:v hvc1 -c:a aac -f mp4
patched undecodable-vvc.mp4 src-undecodable-hevc.mp4 entry-type hvc1 vvc1
make src-undecodable-av1.mp4 -f lavfi -i testsrc=size=160x96:rate=24:duration=1 \
  -c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 100k -pix_fmt yuv420p -f mp4
patched undecodable-dav1.mp4 src-undecodable-av1.mp4 entry-type av01 dav1
# Sources of a movie's pass-through: H.264 with B-frames in MPEG-TS whose PES headers give presentation
# times only; VP8 and AV1 pictures and FLAC sound, which a QuickTime movie cannot hold.
patched seek-h264-nodts.ts seek-h264.ts ts-no-dts
make pass-vp8.webm "${seekv[@]}" -t 1 -c:v libvpx -deadline realtime -b:v 200k -f webm
make pass-av1.mkv "${seekv[@]}" -t 1 -c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 100k -pix_fmt yuv420p -f matroska
make pass-flac.mkv -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a flac -f matroska
# Two video tracks without edit lists, as a phone's motion photo has them: the second two stills 1.774 s
# apart whose sample table gives the last one no duration (the media header: 1.774 s).
make src-two-video-tracks.mp4 -f lavfi -i testsrc=size=160x120:rate=30:duration=1.8 \
  -f lavfi -i testsrc2=size=320x240:rate=1000/887:duration=1.774 -map 0 -map 1 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p -bf 0 -video_track_timescale 1000 -use_editlist 0 -f mp4
patched two-video-tracks.mp4 src-two-video-tracks.mp4 stts-durations 2 1774 0
# An edit that starts ten frames into the media, after frames none of which is a sync frame (the first
# one follows the edit's start), and keeps the media's length, so that it runs past the media's end: 70
# frames at 29.97 fps (2.336 s) shown from frame 10 on, which end 2.002 s into the movie.
make src-edit-no-sync.mp4 -f lavfi -i testsrc2=size=160x120:rate=30000/1001 -frames:v 70 -c:v libx264 \
  -preset ultrafast -g 30 -bf 0 -pix_fmt yuv420p -use_editlist 1 -video_track_timescale 30000 -f mp4
patched src-edit-no-sync-cut.mp4 src-edit-no-sync.mp4 no-sync-before 1 31
patched edit-no-sync-before.mp4 src-edit-no-sync-cut.mp4 edit-media-time 1 10010
# Timed text inside MP4 beside H.264, "Hello" and "World" as in subtitles.srt: TTML ('stpp', a
# document a sample) and WebVTT ('wvtt', the ffmpeg command's 3GPP text track made into cue boxes).
make timed-text-ttml.mp4 -f lavfi -i testsrc=size=64x48:rate=25:duration=2 -i subtitles.srt -map 0 -map 1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s ttml -f mp4
make src-timed-text-tx3g.mp4 -f lavfi -i testsrc=size=64x48:rate=25:duration=2 -i subtitles.srt -map 0 -map 1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s mov_text -f mp4
patched timed-text-webvtt.mp4 src-timed-text-tx3g.mp4 tx3g-to-wvtt
# Sound tracks whose description counts 0 channels, beside H.264: MPEG-H ('mhm1', its 'mhaC'
# configuration), IAMF ('iamf', its 'iacb'), each an AAC track's description renamed; and a sound track
# without a sample description box.
make src-undecodable-aac.mp4 -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -f mp4
patched src-undecodable-mhm1.mp4 src-undecodable-aac.mp4 entry-type mp4a mhm1 esds mhaC
patched undecodable-mhm1.mp4 src-undecodable-mhm1.mp4 sound-channels 0
patched src-undecodable-iamf.mp4 src-undecodable-aac.mp4 entry-type mp4a iamf esds iacb
patched undecodable-iamf.mp4 src-undecodable-iamf.mp4 sound-channels 0
patched undecodable-no-stsd.mp4 src-undecodable-aac.mp4 no-sample-descriptions 2
# MPEG-H in its 'mha1' description (the configuration in the description, not in the stream).
patched src-undecodable-mha1.mp4 src-undecodable-aac.mp4 entry-type mp4a mha1 esds mhaC
patched undecodable-mha1.mp4 src-undecodable-mha1.mp4 sound-channels 0
# Sound in a transport stream that FFmpeg takes for MPEG audio and reads no frame of ("mp3, 0 Hz", as
# MPEG-H in a stream type it does not know): an MP2 stream whose frames are blanked, beside H.264.
make src-undecodable-mp2.ts -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a mp2 -f mpegts
patched undecodable-blank-mp2.ts src-undecodable-mp2.ts ts-blank-payload 0x101
# Uncompressed sound in ISO MP4 ('fpcm' 32 and 64 bits in both byte orders, 'ipcm' 16 and 24 bits
# little-endian), each from the ffmpeg command's QuickTime PCM of the same stereo tone, which the tests
# decode beside it.
for pcm in f32le f32be f64le f64be s16le s24le; do
  make "src-pcm-$pcm.mov" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 \
    -af "pan=stereo|c0=c0|c1=0.5*c0" -c:a "pcm_$pcm" -f mov
  patched "iso-pcm-$pcm.mp4" "src-pcm-$pcm.mov" iso-pcm
done
# FLAC whose stream information and frames name 32 bits a sample (a 24-bit encoding patched).
make src-flac24.flac -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a flac -sample_fmt s32 -f flac
patched flac-32bit.flac src-flac24.flac flac-bits 32
# Channel layouts only a decoded frame tells: DTS 5.1 in MP4 (whose sample entry counts 2 channels),
# as a DTS-HD MA ('dtsl') and as a DTS Express ('dtse') description, and MPEG-1 Layer II mono.
make src-layout-dts51.mp4 -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1,aformat=channel_layouts=5.1" \
  -c:a dca -strict -2 -f mp4
patched layout-dtshd.mp4 src-layout-dts51.mp4 entry-type mp4a dtsl
make src-layout-dts2.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:a dca -strict -2 -f mp4
patched layout-dtse.mp4 src-layout-dts2.mp4 entry-type mp4a dtse
make layout-mp2mono.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 1 -c:a mp2 -f mp4
# Fragmented HE-AAC v2: mono AAC-LC whose configuration signals parametric stereo, which decodes to
# stereo (ffprobe: stereo); 0.96 s, so that its 23 packets of 2048 samples (the priming included) last
# about a second.
make src-aac-mono-24k-frag.mp4 -f lavfi -i sine=frequency=440:sample_rate=24000:duration=0.96 -c:a aac \
  -movflags frag_keyframe+empty_moov+default_base_moof -frag_duration 200000 -f mp4
patched layout-aac-ps-frag.mp4 src-aac-mono-24k-frag.mp4 aac-parametric-stereo
# Seeks the index or the decoder could not serve. A fragmented MP4 (no edit list: its pictures start
# after the B-frames' delay) with an XMP box before the movie box, and AAC whose second packet the
# ffmpeg command dates late; VP9 in WebM with one picture's data overwritten.
make src-frag.mp4 "${seekv[@]}" -f lavfi -i "$noise" "${x264[@]}" -c:a aac -aac_pns 0 -b:a 96k \
  -movflags frag_keyframe+empty_moov+default_base_moof -f mp4
patched seek-frag-uuid.mp4 src-frag.mp4 uuid-before-moov
if [[ ! -s seek-vp9-broken.webm ]]; then
  # The 30th picture (not a key frame), all but its first bytes.
  read -r pos size < <(ffprobe -v error -select_streams v -show_entries packet=pos,size -of csv=p=0:nk=1 seek-vp9.webm |
    sed -n 30p | awk -F, '{print $2, $1}')
  python3 "$patch" overwrite seek-vp9.webm tmp-seek-vp9-broken.webm $((pos + 8)) $((size - 12))
  mv tmp-seek-vp9-broken.webm seek-vp9-broken.webm
fi
# Seeking in Matroska beside a Blu-ray (PGS) subtitle track, written by scripts/write-pgs.py.
if [[ ! -s seek-pgs.mkv ]]; then
  python3 "$(dirname "$patch")/write-pgs.py" seek-pgs.sup 6 160 120
  make seek-pgs.mkv -i seek-h264.mkv -i seek-pgs.sup -map 0:v -map 1:s -c copy -f matroska
fi
# A fragmented MP4 whose first fragment is the movie box's own samples and whose movie box, without its
# movie extends box (moved after it), says the movie is not fragmented; an MP4 whose sound track's
# sample table lists no samples, beside H.264 that plays.
make src-frag-in-moov.mp4 "${seekv[@]}" -f lavfi -i "$noise" "${x264[@]}" -c:a aac -aac_pns 0 -b:a 96k \
  -movflags frag_keyframe -f mp4
patched seek-frag-unannounced.mp4 src-frag-in-moov.mp4 mvex-after-moov
# A track whose last sample starts where its media header ends it (the sample table gives it no
# duration, the one before it two frames'), without an edit list: 60 pictures at 29.97 fps without
# B-frames, the last at 2.002 s.
make src-last-at-end.mp4 -f lavfi -i testsrc2=size=160x120:rate=30000/1001 -frames:v 60 -c:v libx264 -preset ultrafast \
  -g 12 -bf 0 -pix_fmt yuv420p -video_track_timescale 30000 -use_editlist 0 -f mp4
patched seek-last-at-end.mp4 src-last-at-end.mp4 stts-durations 1 $(printf '1001 %.0s' $(seq 58)) 2002 0
make src-two-tracks.mp4 "${seekv[@]}" -f lavfi -i "$noise" "${x264[@]}" -c:a aac -aac_pns 0 -b:a 96k -f mp4
patched seek-empty-track.mp4 src-two-tracks.mp4 empty-sample-sizes 2
# A picture track without any sample (no times either, so nothing tells its rate), beside sound.
patched empty-video-track.mp4 src-two-tracks.mp4 empty-sample-table 1
# Matroska on its millisecond clock: frames 33 or 34 ms apart at 30 fps (17 or 16 at 60, and so on),
# with B-frames, whose tracks name no rate (no default duration, as a browser's recorder writes) or
# a frame's duration rounded to the millisecond (33 ms for 30 and 29.97 fps, as some writers give it).
for rate_ms in 30:33 30000/1001:33 15:67 60:; do
  rate=${rate_ms%:*}
  name=ms-clock-${rate/\//-}
  make "src-$name.mkv" -f lavfi -i "testsrc2=size=160x120:rate=$rate:duration=4" -c:v libx264 \
    -preset ultrafast -g 30 -bf 2 -pix_fmt yuv420p -f matroska
  patched "$name.mkv" "src-$name.mkv" mkv-default-duration 0
  if [[ ${rate_ms#*:} ]]; then
    patched "$name-rounded.mkv" "src-$name.mkv" mkv-default-duration "${rate_ms#*:}000000"
  fi
done
# Interlaced pictures whose container gives no field order, only their stream: H.264 coded lower
# field first in MP4 (which has no 'fiel' box), and PAL DV and MPEG-2 lower field first in QuickTime
# with the 'fiel' box the ffmpeg command writes taken out.
make field-h264-bff.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -c:v libx264 -preset ultrafast \
  -flags +ildct+ilme -x264-params interlaced=1:bff=1 -pix_fmt yuv420p -f mp4
make src-field-dv-pal.mov -f lavfi -i testsrc2=size=720x576:rate=25:duration=0.04 -c:v dvvideo -pix_fmt yuv420p \
  -field_order bb -f mov
patched field-dv-pal.mov src-field-dv-pal.mov no-field-box
make src-field-mpeg2-bff.mov -f lavfi -i testsrc2=size=720x576:rate=25:duration=0.4 -c:v mpeg2video \
  -flags +ildct+ilme -top 0 -field_order bb -f mov
patched field-mpeg2-bff.mov src-field-mpeg2-bff.mov no-field-box
# Colour only in the stream's parameter sets (the usability information), no 'colr' box: H.264 with
# BT.601 (NTSC) colour in full range, HEVC in BT.2020 with PQ (HDR10) with B-frames, HEVC with HLG
# coded with more reference pictures and scaling lists.
make colour-vui-h264.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=0.4 -c:v libx264 -preset ultrafast \
  -x264-params colorprim=smpte170m:transfer=smpte170m:colormatrix=smpte170m:fullrange=on -pix_fmt yuvj420p -f mp4
make colour-vui-hevc-pq.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=0.4 -c:v libx265 -preset ultrafast \
  -x265-params log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:bframes=3 \
  -pix_fmt yuv420p10le -f mp4
make colour-vui-hevc-hlg.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=0.4 -c:v libx265 -preset slow \
  -x265-params log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc:ref=4:bframes=6:b-pyramid=1:scaling-list=default \
  -pix_fmt yuv420p10le -f mp4
# Lossless sound in MP4 whose sample size only its configuration gives (ALAC's cookie, FLAC's stream
# information): 16 and 24 bits of each.
make bits-alac-16.m4a -f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5 -ac 2 -c:a alac -sample_fmt s16p -f ipod
make bits-alac-24.m4a -f lavfi -i sine=frequency=440:sample_rate=96000:duration=0.5 -ac 2 -c:a alac -sample_fmt s32p -f ipod
make bits-flac-16.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -c:a flac -sample_fmt s16 -strict -2 -f mp4
make bits-flac-24.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -c:a flac -sample_fmt s32 -strict -2 -f mp4
# A slow-motion phone recording: 120 pictures a second on a 600-unit clock with B-frames, starting a
# quarter of a second after its sound, so that its edit list begins with an empty edit.
make seek-slowmo-edit.mp4 -itsoffset 0.25 -f lavfi -i testsrc2=size=160x120:rate=120:duration=0.5 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.75 -c:v libx264 -preset ultrafast -g 24 -bf 2 \
  -pix_fmt yuv420p -video_track_timescale 600 -fps_mode passthrough -c:a aac -f mp4
# Durations and languages of fragmented movies: 35 pictures and their sound in fragments, no fragment
# duration ('mehd') box, and edits of 1.068 s, as a writer left them that wrote the movie box before
# the last fragments (ffprobe's duration beside it); Opus with its track's language, plain and
# fragmented.
make src-frag-no-mehd.mp4 -f lavfi -i testsrc=size=160x120:rate=30:duration=1.134 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.134 -c:v libx264 -preset ultrafast -g 5 \
  -pix_fmt yuv420p -c:a aac -movflags frag_keyframe+empty_moov+delay_moov -f mp4
patched frag-no-mehd.mp4 src-frag-no-mehd.mp4 edit-length 1068
if grep -q mehd frag-no-mehd.mp4; then echo "make-fixtures: frag-no-mehd.mp4 has a 'mehd' box" >&2; exit 1; fi
[[ -s frag-no-mehd.mp4.duration ]] ||
  ffprobe -v error -show_entries format=duration -of csv=p=0 frag-no-mehd.mp4 > frag-no-mehd.mp4.duration
make opus-language.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a libopus \
  -metadata:s:a language=fre -f mp4
make opus-language-frag.mp4 -i opus-language.mp4 -c copy -movflags frag_keyframe+empty_moov -frag_duration 200000 \
  -f mp4
# Sample-exact audio seeks, each beside the ffmpeg command's decode of it: MP3 in AVI whose sound
# chunks the index leaves without key-frame flags; E-AC-3 in MP4 (decoded with AC-3's consistent
# noise); MPEG-1 Layer II in MPEG-TS from the middle of a packet on, as a recording cut there starts
# (decoded with the floating-point decoder); the fragmented MP4's AAC, with the gap its timestamps
# leave filled with silence.
make src-seek-mp3.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i "$noise" \
  -c:v mpeg4 -q:v 6 -c:a libmp3lame -b:a 128k -f avi
patched seek-mp3-keyless.avi src-seek-mp3.avi avi-audio-keys-off
make seek-eac3.mp4 -f lavfi -i "$noise" -c:a eac3 -b:a 192k -f mp4
make src-seek-mp2.ts -f lavfi -i "$noise" -c:a mp2 -b:a 192k -f mpegts
if [[ ! -s seek-mp2-cut.ts ]]; then tail -c +101 src-seek-mp2.ts > seek-mp2-cut.ts; fi
# AAC in MP4 whose sample table dates its 1024-sample frames 1024 to 1152 samples apart, so that the
# timestamps run ahead of the samples: a gap of more than 10 ms is filled with silence, as the
# resampler's hard compensation fills it.
patched seek-aac-stts.m4a seek-aac.m4a stts-durations 1 1024 1088 1152 1024 1088
make seek-aac-stts.m4a.f32 -i seek-aac-stts.m4a -map 0:a:0 -af aresample=async=1:min_hard_comp=0.01:first_pts=0 \
  -c:a pcm_f32le -f f32le
make seek-mp3-keyless.avi.f32 -i seek-mp3-keyless.avi -map 0:a:0 -c:a pcm_f32le -f f32le
# AAC in MP4 whose sample table dates its 1024-sample frames 960 apart (a writer that counted 960-sample
# frames): the frames follow each other as the decoder gives them, as the ffmpeg command decodes them.
patched seek-aac-960.m4a seek-aac.m4a stts-durations 1 960
make seek-aac-960.m4a.f32 -i seek-aac-960.m4a -map 0:a:0 -c:a pcm_f32le -f f32le
# AC-3, E-AC-3 and DTS at 44.1 kHz in Matroska, whose millisecond clock does not fall on their frames
# (1536 and 512 samples); the AC-3 family decoded with its consistent noise.
noise44=anoisesrc=color=pink:sample_rate=44100:amplitude=0.5:seed=21:duration=2
make seek-ac3-44k.mkv -f lavfi -i "$noise44" -c:a ac3 -b:a 192k -f matroska
make seek-eac3-44k.mkv -f lavfi -i "$noise44" -c:a eac3 -b:a 192k -f matroska
make seek-dts-44k.mkv -f lavfi -i "$noise44" -ac 2 -c:a dca -strict -2 -f matroska
make seek-ac3-44k.mkv.f32 -cons_noisegen 1 -i seek-ac3-44k.mkv -map 0:a:0 -c:a pcm_f32le -f f32le
make seek-eac3-44k.mkv.f32 -cons_noisegen 1 -i seek-eac3-44k.mkv -map 0:a:0 -c:a pcm_f32le -f f32le
make seek-dts-44k.mkv.f32 -i seek-dts-44k.mkv -map 0:a:0 -c:a pcm_f32le -f f32le
make seek-eac3.mp4.f32 -cons_noisegen 1 -i seek-eac3.mp4 -map 0:a:0 -c:a pcm_f32le -f f32le
make seek-mp2-cut.ts.f32 -c:a mp2float -i seek-mp2-cut.ts -map 0:a:0 -c:a pcm_f32le -f f32le
make seek-frag-unannounced.mp4.f32 -i seek-frag-unannounced.mp4 -map 0:a:0 \
  -af aresample=async=1:min_hard_comp=0.00001:first_pts=0 -c:a pcm_f32le -f f32le
make seek-frag-uuid.mp4.f32 -i seek-frag-uuid.mp4 -map 0:a:0 \
  -af aresample=async=1:min_hard_comp=0.00001:first_pts=0 -c:a pcm_f32le -f f32le

# Store delivery packages: a movie that meets the store's rules (ProRes 422 HQ, 24-bit 48 kHz PCM), a
# secondary audio file, and NTSC-rate clips whose time code is drop-frame and non-drop.
make store-prores-hq.mov -f lavfi -i testsrc=size=320x240:rate=24:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
  -c:v prores_ks -profile:v 3 -c:a pcm_s24le -f mov
make store-audio.wav -f lavfi -i sine=frequency=660:sample_rate=48000:duration=1 -c:a pcm_s16le -f wav
# 8-bit PCM beside the store's video: offset binary (QuickTime's 'raw ') and signed (stored as 8-bit 'sowt').
make store-pcm8.mov -f lavfi -i testsrc=size=160x120:rate=24:duration=0.5 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -map 0:v -map 1:a -map 1:a \
  -c:v prores_ks -profile:v 3 -c:a:0 pcm_u8 -c:a:1 pcm_s8 -f mov
make store-drop2997.mov -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=1 \
  -c:v mpeg4 -q:v 6 -timecode "01:00:00;00" -f mov
make store-nondrop2997.mov -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=1 \
  -c:v mpeg4 -q:v 6 -timecode "01:00:00:00" -f mov

# Movie export: 2 s at 25 fps from the time code 10:00:00:00, a key frame every 5 frames (so that a
# pass-through trim at 0.4 s starts on one) and 16-bit PCM.
make export-tc10.mov -f lavfi -i testsrc=size=160x120:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 5 -bf 0 -c:a pcm_s16le \
  -timecode 10:00:00:00 -metadata title="Export Title" -f mov

# A trim away from the key frames: 4 s at 25 fps from 10:00:00:00 with a key frame every 100 frames and
# reordered (B) frames, and 16-bit PCM.
make export-gop.mov -f lavfi -i testsrc=size=160x120:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 \
  -c:v libx264 -preset ultrafast -tune film -pix_fmt yuv420p -g 100 -bf 3 -x264-params b-pyramid=normal \
  -c:a pcm_s16le -timecode 10:00:00:00 -f mov

# Chapters at 0, 10 and 20 s over 30 s of a small picture at 25 fps, in MP4 (a chapter text track) and
# in Matroska.
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=20000\ntitle=Two\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=20000\nEND=30000\ntitle=Three\n' > chapters.ffmeta
make chapters.mp4 -f lavfi -i testsrc=size=64x48:rate=25:duration=30 -i chapters.ffmeta -map_metadata 1 -map 0 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
make chapters.mkv -i chapters.mp4 -map 0:v -c copy -f matroska
# The same chapters in Matroska beside Opus, whose priming starts the file 7 ms before its video and its
# chapters.
make chapters-early-sound.mkv -i chapters.mp4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
  -map 0:v -map 1:a -c:v copy -c:a libopus -b:a 32k -f matroska

# Playing to the end: 2 s of a small picture at 25 fps with 2 s of a tone in 16-bit PCM; and the audio
# outlasting the video, 1 s of picture (frame numbers drawn in) with the same 2 s of tone.
make play-2s.mov -f lavfi -i testsrc=size=64x48:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a pcm_s16le -f mov
make audio-outlasts.mov -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a pcm_s16le -f mov
# A 5.1 fold-down: a -6 dBFS tone (amplitude 0.5) in all six channels, 24-bit PCM.
make tone51-6db.mov -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=1" \
  -af "volume=4,pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -c:a pcm_s24le -f mov
