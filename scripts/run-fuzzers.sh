#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (AddressSanitizer and UBSan) and runs each
# for a short time on a seed corpus (generated media fixtures, small XML texts). Skipped when clang is
# not installed. TAVREL_FUZZ_CMAKE_ARGS adds options to the build's configuration. With --build it
# only builds them, with --run it only runs them (test.sh times the two
# apart).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
seconds=${TAVREL_FUZZ_SECONDS:-60}
if ! command -v clang++ >/dev/null; then
  echo "run-fuzzers: clang++ not installed, skipped"
  exit 0
fi
if [[ "$mode" != --run ]]; then
  # Line tables are all a crash report needs.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DTAVREL_SANITIZE=address,undefined -DTAVREL_BUILD_FUZZERS=ON -DTAVREL_BUILD_BENCH=OFF \
    ${TAVREL_FUZZ_CMAKE_ARGS:-} >/dev/null
  cmake --build build-fuzz -j "${TAVREL_JOBS:-$(nproc)}" --target tavrel_mox_fuzzer tavrel_core_fuzzer \
    tavrel_caption_fuzzer tavrel_cea608_fuzzer tavrel_cea708_fuzzer tavrel_ttml_fuzzer tavrel_script_fuzzer
fi
[[ "$mode" == --build ]] && exit 0
# The seeds come from the media fixtures, generated here unless TAVREL_FIXTURE_DIR names a folder that
# holds them (test.sh's release build's).
fixtures=${TAVREL_FIXTURE_DIR:-build-fuzz/fixtures}
scripts/make-fixtures.sh "$fixtures"
corpus=build-fuzz/corpus/mox
mkdir -p "$corpus"
# Beside files of every kind, those of writers the ffmpeg command does not imitate by itself: tracks
# without a decoder, ISO PCM, DTS and MPEG audio in MP4, a fragmented movie, a broken VP9 picture,
# keyless AVI sound, E-AC-3, a transport stream cut mid-packet, parametric stereo, fragments a movie
# box does not announce, an empty sample table, an empty edit, edits shorter than the fragments; and
# the field order, colour and sample size only a stream's headers give, 32-bit FLAC frames, blank MPEG
# audio in a transport stream, MPEG-H configured in its description, a millisecond clock without a
# rate, a picture track without samples, a last frame at the track's end, an open GOP on a one-second
# clock and AAC frames dated 960 apart.
for f in tone.wav truncated.mov dropframe.mov captions.mov subtitles.srt captions.scc \
  undecodable-ac4.mp4 undecodable-vvc.mp4 undecodable-dav1.mp4 iso-pcm-f32le.mp4 iso-pcm-s24le.mp4 \
  layout-dtshd.mp4 layout-mp2mono.mp4 seek-frag-uuid.mp4 seek-vp9-broken.webm seek-mp3-keyless.avi \
  seek-eac3.mp4 seek-mp2-cut.ts seek-ibb-open-gop.mp4 layout-aac-ps-frag.mp4 seek-frag-unannounced.mp4 \
  seek-empty-track.mp4 seek-slowmo-edit.mp4 frag-no-mehd.mp4 opus-language-frag.mp4 seek-pgs.mkv \
  field-h264-bff.mp4 field-dv-pal.mov field-mpeg2-bff.mov colour-vui-h264.mp4 colour-vui-hevc-hlg.mp4 \
  bits-alac-16.m4a bits-flac-24.mp4 flac-32bit.flac undecodable-blank-mp2.ts undecodable-mha1.mp4 \
  ms-clock-30-rounded.mkv empty-video-track.mp4 seek-last-at-end.mp4 seek-iibbibb-1fps.mp4 seek-aac-960.m4a; do
  cp -n "$fixtures/$f" "$corpus/" 2>/dev/null || true
done
head -c 65536 "$fixtures/mpeg2.ts" > "$corpus/mpeg2-head.ts"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/mox/tavrel_mox_fuzzer -seed=1 -max_total_time="$seconds" -max_len=262144 -timeout=20 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" 2>&1 | tail -n 15

# The core's XML and value-text parsers, seeded with a few small documents and texts.
core_corpus=build-fuzz/corpus/core
mkdir -p "$core_corpus"
printf '%s' '<r><x Platform="Mac"/><y Platform="Mac,Win" Width="1" Width-Win="10"/></r>' > "$core_corpus/platform.xml"
printf '%s' '<?xml version="1.0"?><!DOCTYPE a><a Frame="0,0,10,20" Color="255,0,0,127.5"><![CDATA[x]]><!-- c --><key>A</key><string>1</string></a>' > "$core_corpus/nodes.xml"
printf '%s' '1.5e3,2, 3,4' > "$core_corpus/numbers.txt"
printf '%s' '<Object Name="a" Frame.x="3" On="!{Enabled}" Big="=GreaterThan({Count},2)" P="{Path}"><Object/>t</Object>' > "$core_corpus/object.xml"
# Nesting deeper than the parser's stack, hidden from a scan that reads the text otherwise than the
# parser: closing tags in a document type's subset, and in quoted values of the XML declaration.
deep=70000
{ printf '<!DOCTYPE x ['; printf '</a>%.0s' $(seq $deep); printf ']>'; printf '<a>%.0s' $(seq $deep); } \
  > "$core_corpus/doctype-deep.xml"
printf '<a><?xml v="?></a>" ?>%.0s' $(seq 20000) > "$core_corpus/declaration-deep.xml"
# Inputs as large as a hand-over message, so that the deep ones are read whole.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/core/tavrel_core_fuzzer -seed=1 -max_total_time="${TAVREL_CORE_FUZZ_SECONDS:-30}" -max_len=524288 \
  -timeout=20 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$core_corpus" 2>&1 | tail -n 5

# The caption data, 608, 708 and timed-text parsers, seeded with a few hand-made inputs: an H.264 SEI
# with GA94 data (Annex B), 608 pairs of two channels and XDS, a DTVCC packet that defines, writes and
# shows a window, and a small TTML document.
seed() { mkdir -p "build-fuzz/corpus/$1"; printf "$3" > "build-fuzz/corpus/$1/$2"; }
seed caption sei.bin '\x00\x00\x00\x00\x01\x06\x04\x11\xb5\x00\x31GA94\x03\xc2\xff\xfc\x94\x20\xfd\x80\x80\xff\x80'
seed cea608 pairs.bin '\xfc\x94\x20\xfc\x94\x20\xfc\xc8\xe5\xfc\x1c\x2c\xfd\x01\x03\xfd\x54\xe9\xfd\x8f\x1d'
seed cea708 window.bin '\x01\xff\x07\x2c\xfe\x98\x20\xfe\x5a\x32\xfe\x71\x1f\xfe\x00\x48\xfe\x69\x89\xfe\x01\x00'
seed ttml doc.xml '<tt xmlns="http://www.w3.org/ns/ttml" xmlns:ttp="http://www.w3.org/ns/ttml#parameter" ttp:frameRate="30"><head><layout><region xml:id="r"/></layout></head><body><div begin="1s"><p begin="00:00:01:15" dur="10f" region="r">a<br/><span>b</span></p></div></body></tt>'
for name in caption cea608 cea708 ttml; do
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
    "build-fuzz/tests/mox/tavrel_${name}_fuzzer" -seed=1 -max_total_time="${TAVREL_PARSER_FUZZ_SECONDS:-20}" \
    -max_len=65536 -timeout=20 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 \
    "build-fuzz/corpus/$name" 2>&1 | tail -n 3
done

# What one render of a subtitle script costs, seeded with an ordinary script and with scripts whose
# sizes, drawings, resolutions and events once cost seconds and gigabytes; the target fails an input
# that takes more than a second or holds more than 300 MiB, and the dictionary gives it the tags.
# fontconfig keeps its configuration until the process ends, as in the tests (tests/lsan.supp).
script_corpus=build-fuzz/corpus/script
mkdir -p "$script_corpus"
script_header='[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\nScaledBorderAndShadow: yes\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,sans-serif,20,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n'
dialogue='Dialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,'
script_seed() { printf '%b' "$script_header" > "$script_corpus/$1"; printf '%s%s\n' "$dialogue" "$2" >> "$script_corpus/$1"; }
script_seed ordinary.ass '{\i1}Hello{\i0} world\N{\pos(192,60)\fs40\bord2\blur1\t(0,500,\fscx120\1c&H0000FF&)}Title'
script_seed fs-tab.ass "$(printf '{\\fs\t30000}Hello World')"
script_seed fs-paren.ass '{\fs300\fscx(5000)\fscy(5000)}Hello World'
script_seed drawing.ass '{\p1\bord3}m 0 0 l 30000 0 30000 30000 0 30000{\p0}'
script_seed clip.ass '{\clip(m 0 0 l 30000 0 30000 30000 0 30000)\org(9000,9000)\frx80\fax3}Hello World'
printf '%b' "${script_header/PlayResY: 288/PlayResY: 288\\nLayoutResX: 1\\nLayoutResY: 1}" > "$script_corpus/layout.ass"
printf '%s{\\blur5\\bord5\\fs60}Hello\n' "$dialogue" >> "$script_corpus/layout.ass"
{ printf '%b' "$script_header"; for i in $(seq 300); do printf '%s{\\pos(%d,144)\\fs288\\bord20\\blur5}Hello World\n' "$dialogue" "$i"; done; } \
  > "$script_corpus/many-events.ass"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/mox/tavrel_script_fuzzer -seed=1 -max_total_time="${TAVREL_SCRIPT_FUZZ_SECONDS:-30}" \
  -max_len=65536 -timeout=20 -rss_limit_mb=4096 -dict=fuzz/mox/SubtitleScript.dict -artifact_prefix=build-fuzz/ \
  -print_final_stats=1 "$script_corpus" 2>&1 | tail -n 3
