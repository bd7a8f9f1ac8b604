#include "mox/internal/IsoPcm.h"

#include "mox/internal/QuickTimeBoxes.h"

namespace Quillmarsh::Mox::Av {

namespace {

constexpr uint32_t kIpcm = qt::Type("ipcm"), kFpcm = qt::Type("fpcm");

// FFmpeg keeps tags in file byte order, the first character in the low byte.
uint32_t FileTag(uint32_t code) { return __builtin_bswap32(code); }

// The 'pcmC' box of a sound description: after its own fields, which ISO writers keep at the 28 bytes
// of version 0 whatever version they write, and QuickTime writers grow with the version.
bool FindPcmConfig(const qt::Source& f, const qt::Box& entry, qt::Box& out) {
  uint8_t v[2];
  if (entry.end - entry.content < qt::SoundEntryFields(0) || !f.Read(entry.content + 8, v, 2)) return false;
  const uint16_t version = qt::Be16(v);
  if (qt::FindChild(f, entry.content + qt::SoundEntryFields(0), entry.end, qt::Type("pcmC"), out)) return true;
  const uint64_t fields = qt::SoundEntryFields(version);
  return fields != qt::SoundEntryFields(0) && entry.end - entry.content >= fields &&
         qt::FindChild(f, entry.content + fields, entry.end, qt::Type("pcmC"), out);
}

// The PCM codec of a 'pcmC' description; AV_CODEC_ID_NONE for a size the kind does not have.
AVCodecID IsoPcmCodec(bool floatingPoint, int bits, bool littleEndian) {
  if (floatingPoint) {
    if (bits == 32) return littleEndian ? AV_CODEC_ID_PCM_F32LE : AV_CODEC_ID_PCM_F32BE;
    if (bits == 64) return littleEndian ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F64BE;
    return AV_CODEC_ID_NONE;
  }
  switch (bits) {
    case 16: return littleEndian ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_S16BE;
    case 24: return littleEndian ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S24BE;
    case 32: return littleEndian ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_PCM_S32BE;
    default: return AV_CODEC_ID_NONE;
  }
}

// FFmpeg 5.1 reads an 'ipcm' description as 16-bit samples (an older meaning of the code) in the byte
// order its 'pcmC' box gives, whatever size the box names, and cuts its packets to that size; an 'fpcm'
// one as no codec at all.
bool Unresolved(const AVCodecParameters* par) {
  return par->codec_type == AVMEDIA_TYPE_AUDIO &&
         ((par->codec_tag == FileTag(kFpcm) && par->codec_id == AV_CODEC_ID_NONE) ||
          (par->codec_tag == FileTag(kIpcm) &&
           (par->codec_id == AV_CODEC_ID_PCM_S16BE || par->codec_id == AV_CODEC_ID_PCM_S16LE)));
}

}  // namespace

void ResolveIsoPcm(AVFormatContext* ctx, const char* path) noexcept {
  if (!ctx || !path) return;
  bool any = false;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) any |= Unresolved(ctx->streams[i]->codecpar);
  if (!any) return;  // the file is read again only for such a stream
  try {
    const qt::File f(path);
    if (!f.Ok()) return;
    qt::ForEachTrack(f, [&](const qt::Box& trak, uint32_t trackId, uint32_t handler) {
      qt::SampleEntryPath entry;
      qt::Box pcmc;
      uint8_t c[6];
      if (handler != qt::Type("soun") || !qt::FindSampleEntry(f, trak, entry)) return;
      if (entry.entry.type != kIpcm && entry.entry.type != kFpcm) return;
      // Version and flags, then the format flags (bit 0: little-endian) and the sample size in bits.
      if (!FindPcmConfig(f, entry.entry, pcmc) || pcmc.end - pcmc.content < 6 || !f.Read(pcmc.content, c, 6)) return;
      AVCodecID id = IsoPcmCodec(entry.entry.type == kFpcm, c[5], (c[4] & 1) != 0);
      for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVCodecParameters* par = ctx->streams[i]->codecpar;
        if (uint32_t(ctx->streams[i]->id) != trackId || !Unresolved(par) || par->codec_tag != FileTag(entry.entry.type))
          continue;
        // Integer samples of another size than 16 bits were cut into packets of 16-bit frames: no
        // decoder can put them together again, and the track is left without a codec.
        if (entry.entry.type == kIpcm && c[5] != 16) id = AV_CODEC_ID_NONE;
        // The track says its sample size either way (not the 16 bits FFmpeg took).
        par->bits_per_coded_sample = par->bits_per_raw_sample = c[5];
        if (id == AV_CODEC_ID_NONE) {
          par->codec_id = AV_CODEC_ID_NONE;
          continue;
        }
        par->codec_id = id;
        const int channels = par->ch_layout.nb_channels;
        if (channels > 0) par->block_align = channels * c[5] / 8;
      }
    });
  } catch (...) {
    // Without memory the streams stay without a codec.
  }
}

}  // namespace Quillmarsh::Mox::Av
