#include "mox/inventory/CCodecInventory.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "mox/base/MoxLog.h"

namespace Quillmarsh::Mox {

namespace {

constexpr const char* kDemuxers[] = {"mov", "matroska", "mpegts", "avi", "mxf", "wav", "aiff",
                                     "scc", "webvtt", "srt", "ass"};
constexpr AVCodecID kDecoders[] = {
    AV_CODEC_ID_H264,      AV_CODEC_ID_HEVC,       AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_PRORES,
    AV_CODEC_ID_AAC,       AV_CODEC_ID_AC3,        AV_CODEC_ID_MP3,        AV_CODEC_ID_PCM_S16LE,
    AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24LE,  AV_CODEC_ID_PCM_S24BE,  AV_CODEC_ID_MOV_TEXT,
    AV_CODEC_ID_SUBRIP,    AV_CODEC_ID_ASS,        AV_CODEC_ID_WEBVTT,     AV_CODEC_ID_EIA_608,
    AV_CODEC_ID_DVB_SUBTITLE, AV_CODEC_ID_HDMV_PGS_SUBTITLE};
constexpr const char* kEncoders[] = {"prores_ks", "pcm_s16le", "pcm_s16be", "pcm_s24le", "pcm_s24be",
                                     "pcm_s32le", "pcm_s32be", "pcm_f32le", "pcm_f32be"};
constexpr const char* kMuxers[] = {"mov"};

std::once_flag gOnce;
std::vector<std::string> gMissing;  // written once inside gOnce
std::atomic<int> gChecks{0};

void Check() {
  InstallFFmpegLogHook();
  for (const char* name : kDemuxers)
    if (!av_find_input_format(name)) gMissing.push_back(std::string("demuxer:") + name);
  for (AVCodecID id : kDecoders)
    if (!avcodec_find_decoder(id)) gMissing.push_back(std::string("decoder:") + avcodec_get_name(id));
  for (const char* name : kEncoders)
    if (!avcodec_find_encoder_by_name(name)) gMissing.push_back(std::string("encoder:") + name);
  for (const char* name : kMuxers)
    if (!av_guess_format(name, nullptr, nullptr)) gMissing.push_back(std::string("muxer:") + name);
  // The AC-3 parser splits pass-through audio into sync frames.
  bool ac3Parser = false;
  void* opaque = nullptr;
  while (const AVCodecParser* p = av_parser_iterate(&opaque))
    for (int id : p->codec_ids) ac3Parser = ac3Parser || id == AV_CODEC_ID_AC3;
  if (!ac3Parser) gMissing.push_back("parser:ac3");
  for (const std::string& m : gMissing) MoxLog("missing FFmpeg component %s", m.c_str());
  gChecks.fetch_add(1);
}

}  // namespace

std::vector<std::string> CCodecInventory::GetMissingComponents() const {
  return IsChecked() ? missing_ : std::vector<std::string>();
}

bool CCodecInventory::IsMissing(const char* component) const noexcept {
  if (!component || !IsChecked()) return false;
  return std::find(missing_.begin(), missing_.end(), component) != missing_.end();
}

int CCodecInventory::GetCheckCount() noexcept { return gChecks.load(); }

Status AddTavrelComponentDependancies(CCodecInventory* inventory) noexcept {
  if (!inventory) return kErrInvalidArg;
  try {
    std::call_once(gOnce, Check);
    if (!inventory->checked_.load(std::memory_order_acquire)) {
      static std::mutex fill;
      std::lock_guard lock(fill);
      if (!inventory->checked_.load(std::memory_order_relaxed)) {
        inventory->missing_ = gMissing;
        inventory->checked_.store(true, std::memory_order_release);
      }
    }
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

}  // namespace Quillmarsh::Mox
