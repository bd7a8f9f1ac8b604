// Internal to the media layer, not part of its interface.
#pragma once
// Uncompressed sound in MP4 as ISO/IEC 23003-5 stores it: 'ipcm' (integer) and 'fpcm' (floating point)
// sample descriptions, whose 'pcmC' box gives the sample size and the byte order. FFmpeg 5.1 leaves an
// 'fpcm' stream without a codec and reads every 'ipcm' one as 16-bit; read with the box's format,
// floating-point sound is plain PCM for FFmpeg's own PCM decoders.

extern "C" {
#include <libavformat/avformat.h>
}

namespace Quillmarsh::Mox::Av {

// Gives each 'ipcm' or 'fpcm' stream of a movie the PCM codec its 'pcmC' box describes (read from the
// file at path). Streams whose box is missing or damaged stay as FFmpeg read them; integer samples of
// more than 16 bits, which FFmpeg 5.1 cuts into packets of 16-bit frames, are left without a codec.
void ResolveIsoPcm(AVFormatContext* ctx, const char* path) noexcept;

}  // namespace Quillmarsh::Mox::Av
