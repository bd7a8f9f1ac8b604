// Internal to the media layer, not part of its interface.
#pragma once
// Four-character codes and descriptive values for FFmpeg streams and demuxers.

#include <cstdint>
#include <string_view>

#include "mox/base/Rational.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

uint32_t ContainerCode(const AVFormatContext* ctx, std::string_view path);
bool IsQuickTimeFamily(const AVFormatContext* ctx);

uint32_t VideoCode(const AVCodecParameters* par, bool quickTimeFamily);
uint32_t AudioCode(const AVCodecParameters* par, bool quickTimeFamily);
uint32_t SubtitleCode(const AVCodecParameters* par);
// Timed text in MP4 that FFmpeg 5.1 reads as data of no codec: a TTML document a sample ('stpp') or
// WebVTT cues in boxes ('wvtt'). Subtitle tracks all the same, whose samples the scan reads itself.
enum class MovTimedText { kNone, kTtml, kWebVtt };
MovTimedText MovTimedTextOf(const AVCodecParameters* par);

// The pixel format of a stream, or AV_PIX_FMT_NONE; takes what the sample description implies when the
// demuxer did not say (profiles and configuration records, no decoding).
AVPixelFormat PixelFormat(const AVCodecParameters* par, uint32_t code);
int32_t Subsampling(AVPixelFormat format);
int32_t BitDepth(AVPixelFormat format);
// The bits a sample of a sound stream is coded with: the demuxer's figure, else what the codec's
// configuration says (ALAC's cookie, FLAC's stream information, which the MP4 demuxer leaves unread);
// 0 when unknown.
int CodedBitsPerSample(const AVCodecParameters* par);
uint32_t ColorSpaceCode(const AVCodecParameters* par);
uint32_t ColorSpaceCode(AVColorSpace matrix, AVColorPrimaries primaries, AVColorTransferCharacteristic transfer);
// The stream's transfer characteristics code (FFmpeg numbers them as the video standards do); 0 when
// unspecified or reserved.
int32_t TransferCode(const AVCodecParameters* par);
int32_t TransferCode(AVColorTransferCharacteristic transfer);
// The colour description a colour-space code stands for, as a writer stores it (QuickTime 'nclc'
// triples); false for codes that name no full description (unknown, generic BT.601) and for sRGB,
// whose RGB matrix a Y'CbCr codec cannot claim; those leave the fields as they are. ColorSpaceCode of
// a description gives its code back.
bool ColorDescription(uint32_t code, AVColorPrimaries& primaries, AVColorTransferCharacteristic& transfer,
                      AVColorSpace& matrix);
// The field order of a stream as the layer's code (FieldOrder::k...), and back; kUnknown gives
// AV_FIELD_UNKNOWN. Bottom-coded top-first orders count as their first field.
long FieldOrderCode(AVFieldOrder order);
AVFieldOrder FieldOrderFromCode(long code);
// A stream's pixel aspect ratio; 0:0 when the file does not say, which callers test before applying it.
Rational<long> PixelAspectRatio(AVRational ratio);

// The rate and channel layout an audio decoder takes from the codec's own configuration (the stream's
// extradata) when it opens, without decoding; false when there is none or the decoder cannot open.
// The layout is the caller's to uninit.
bool DecoderAudioFormat(const AVCodecParameters* par, int& sampleRate, AVChannelLayout& layout);

// Channel-label number of a channel position (0 for unknown positions).
int32_t ChannelLabel(AVChannel channel);

// Codec long names for codes without a name of our own (static text or null).
const char* CodecLongNameForVideoCode(uint32_t code);
const char* CodecLongNameForAudioCode(uint32_t code);
const char* DemuxerLongNameForCode(uint32_t code);

}  // namespace Quillmarsh::Mox::Av
