#include "mox/internal/MovieMuxer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/DTemporaryFile.h"
#include "mox/internal/AvStatus.h"
#include "mox/internal/MovieAtoms.h"
#include "mox/internal/QuickTimeBoxes.h"
#include "mox/props/CMediaProperties.h"
#include "mox/props/ContainerProperty.h"
#include "mox/props/MetadataKeys.h"
#include "mox/writer/ContainerWriterProperty.h"

namespace Quillmarsh::Mox::Av {

namespace {

// The mov muxer reads ';' as drop-frame and refuses drop-frame at rates other than 30 and 60.
std::string NormalisedTimeCode(std::string text, AVRational rate) {
  const int nominal = rate.den > 0 ? int((rate.num + rate.den / 2) / rate.den) : 0;
  if (nominal % 30 != 0)
    for (char& c : text)
      if (c == ';') c = ':';
  return text;
}

bool IsLanguageCode(const std::string& code) {
  return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

bool MovieMuxer::SetUpStream(AVStream* stream, const AVOutputFormat* format, const AVCodecParameters* par,
                             AVRational timeBase, AVRational frameRate) {
  if (avcodec_parameters_copy(stream->codecpar, par) < 0) return false;
  // A source's tag is kept only where QuickTime knows it for this codec (a tag from MPEG-TS or
  // Matroska means nothing here); otherwise the muxer picks its own.
  unsigned tag = 0;
  const AVCodecTag* const* tags = format->codec_tag;
  if (par->codec_tag && tags && av_codec_get_id(tags, par->codec_tag) != par->codec_id &&
      av_codec_get_tag2(tags, par->codec_id, &tag))
    stream->codecpar->codec_tag = 0;
  stream->time_base = timeBase;
  if (frameRate.num > 0 && frameRate.den > 0) stream->avg_frame_rate = frameRate;
  return true;
}

namespace {

// The output of a movie muxer that is only asked whether it takes a stream: seekable, as a file is,
// and keeping nothing.
int DiscardPacket(void*, uint8_t*, int size) { return size; }
int64_t DiscardSeek(void*, int64_t offset, int whence) { return whence == AVSEEK_SIZE ? 0 : offset; }

}  // namespace

Status MovieMuxer::CheckStream(const AVCodecParameters* par, AVRational timeBase, AVRational frameRate) {
  if (!par || timeBase.num <= 0 || timeBase.den <= 0) return kErrInvalidArg;
  AVFormatContext* made = nullptr;
  if (avformat_alloc_output_context2(&made, nullptr, "mov", nullptr) < 0 || !made) return kErrOutOfMemory;
  OutputContextPtr oc(made);
  constexpr int kBuffer = 4096;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
  AVIOContext* io =
      buffer ? avio_alloc_context(buffer, kBuffer, 1, nullptr, nullptr, &DiscardPacket, &DiscardSeek) : nullptr;
  if (!io) {
    av_free(buffer);
    return kErrOutOfMemory;
  }
  oc->pb = io;
  oc->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVStream* stream = avformat_new_stream(oc.get(), nullptr);
  Status st = stream && SetUpStream(stream, oc->oformat, par, timeBase, frameRate) ? kOK : kErrOutOfMemory;
  if (st == kOK) {
    Dictionary opts;
    opts.Set("movflags", "use_metadata_tags");
    // The muxer refuses here what a movie cannot hold (VP9, Opus, a codec without a QuickTime tag).
    if (avformat_init_output(oc.get(), opts.Slot()) < 0) st = kErrUnsupported;
  }
  // Ours, not the muxer's: freed before the context, which would close it as a file.
  oc->pb = nullptr;
  av_freep(&io->buffer);
  avio_context_free(&io);
  return st;
}

MovieMuxer::~MovieMuxer() { Finish(); }

Status MovieMuxer::Failed(const std::string& operation, int averror, Status fallback) {
  LogError(operation.c_str(), averror);
  if (failure_.empty()) failure_ = ErrorText(averror);
  const Status st = StatusFromAv(averror);
  return st == kErrFailed ? fallback : st;
}

Status MovieMuxer::Create(const char* path) {
  if (!path || !*path) return kErrInvalidArg;
  std::lock_guard<std::mutex> l(mutex_);
  path_ = path;
  // Exports of this destination that were killed left their temporaries beside it.
  Zell::DTemporaryFile::RemoveLeftovers(path_);
  struct stat st {};
  if (::lstat(path, &st) == 0)
    placeholderAllowed_ = S_ISREG(st.st_mode) && st.st_size == 0;
  else
    placeholderAllowed_ = errno == ENOENT;
  container_.Adopt(new CContainerWriter());
  if (!container_) return kErrOutOfMemory;
  AVFormatContext* oc = nullptr;
  const int err = avformat_alloc_output_context2(&oc, nullptr, "mov", path_.c_str());
  oc_.reset(oc);
  if (err < 0) LogError("creating the movie muxer", err);
  return err < 0 || !oc_ ? StatusFromAv(err) : kOK;
}

int MovieMuxer::AddSlot(bool video) {
  std::lock_guard<std::mutex> l(mutex_);
  if (!oc_ || opened_) return -1;
  Slot s;
  s.stream = avformat_new_stream(oc_.get(), nullptr);
  if (!s.stream) return -1;
  s.video = video;
  slots_.push_back(s);
  return int(slots_.size()) - 1;
}

Status MovieMuxer::Configure(int slot, const AVCodecParameters* par, AVRational timeBase, AVRational frameRate,
                             const char* language) {
  std::lock_guard<std::mutex> l(mutex_);
  if (!oc_ || slot < 0 || size_t(slot) >= slots_.size() || !par) return kErrInvalidArg;
  Slot& s = slots_[size_t(slot)];
  if (!SetUpStream(s.stream, oc_->oformat, par, timeBase, frameRate)) return kErrOutOfMemory;
  s.timeBase = timeBase;
  s.language.clear();
  if (language && *language) {
    av_dict_set(&s.stream->metadata, "language", language, 0);
    if (std::strlen(language) == 3) {
      char code[3] = {language[0], language[1], language[2]};
      CMediaProperties::ConvertToTerminologyCodeIfBibliographicCode(code[0], code[1], code[2]);
      s.language.assign(code, sizeof code);
    }
  }
  s.configured = true;
  return kOK;
}

void MovieMuxer::SetCleanAperture(int slot, Rectangle32 insets) {
  std::lock_guard<std::mutex> l(mutex_);
  if (slot >= 0 && size_t(slot) < slots_.size()) slots_[size_t(slot)].aperture = insets;
}

Status MovieMuxer::SetDisplayMatrix(int slot, const int32_t matrix[9]) {
  std::lock_guard<std::mutex> l(mutex_);
  if (!oc_ || opened_ || slot < 0 || size_t(slot) >= slots_.size() || !matrix) return kErrInvalidArg;
  // The muxer writes the track header's matrix from the stream's side data.
  uint8_t* data = av_stream_new_side_data(slots_[size_t(slot)].stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
  if (!data) return kErrOutOfMemory;
  std::memcpy(data, matrix, 9 * sizeof(int32_t));
  return kOK;
}

void MovieMuxer::SetChannelLabels(int slot, std::vector<int32_t> labels) {
  std::lock_guard<std::mutex> l(mutex_);
  if (slot >= 0 && size_t(slot) < slots_.size()) slots_[size_t(slot)].labels = std::move(labels);
}

void MovieMuxer::SetShownDuration(int slot, int64_t duration) {
  std::lock_guard<std::mutex> l(mutex_);
  if (slot >= 0 && size_t(slot) < slots_.size()) slots_[size_t(slot)].shown = duration;
}

// The muxer numbers its tracks from 1 in stream order (time-code tracks come after them). Read while
// the streams exist; written once the file is closed.
std::function<Status()> MovieMuxer::PostPass() {
  std::vector<TrackCleanApertureEdit> apertures;
  std::vector<TrackChannelLabelEdit> labels;
  std::vector<TrackEditEndEdit> ends;
  std::vector<TrackLanguageEdit> languages;
  const bool clap = container_->GetInt(ContainerWriterProperty::MovClapMode, 1) != 0;
  for (const Slot& s : slots_) {
    const uint32_t track = uint32_t(s.stream->index + 1);
    if (s.video && clap && !s.aperture.IsEmpty()) apertures.push_back({track, s.aperture});
    if (!s.video && !s.labels.empty() && int(s.labels.size()) == s.stream->codecpar->ch_layout.nb_channels)
      labels.push_back({track, s.labels});
    // A video's time code track ends with it.
    if (s.shown > 0 && s.timeBase.num > 0)
      ends.push_back({track, s.video ? qt::Type("tmcd") : 0u, s.shown * s.timeBase.num, s.timeBase.den});
    if (IsLanguageCode(s.language)) {
      TrackLanguageEdit edit;
      edit.trackId = track;
      std::memcpy(edit.code, s.language.data(), sizeof edit.code);
      languages.push_back(edit);
    }
  }
  return [path = temp_, apertures = std::move(apertures), labels = std::move(labels), ends = std::move(ends),
          languages = std::move(languages)] {
    Status st = WriteCleanApertures(path.c_str(), apertures);
    if (st == kOK) st = WriteChannelLabels(path.c_str(), labels);
    if (st == kOK) st = WriteEditEnds(path.c_str(), ends);
    return st != kOK ? st : WriteLanguages(path.c_str(), languages);
  };
}

Status MovieMuxer::WriteHeader() {
  std::lock_guard<std::mutex> l(mutex_);
  if (!oc_ || headerWritten_) return oc_ ? kOK : kErrNotInitialized;
  if (slots_.empty()) return kErrWrongState;
  for (const Slot& s : slots_)
    if (!s.configured) return kErrWrongState;
  Dictionary opts;
  opts.Set("movflags", "use_metadata_tags");
  const CPropertySet& settings = container_->Settings();
  RObject<CDictionary<CString, CByteArray>> all(settings.GetProperties());
  const int32_t tcMode = container_->GetInt(ContainerProperty::MovTimeCodeMode, 0);
  for (int32_t i = 0; all && i < all->GetCount(); ++i) {
    RObject<CString> key(all->GetKeyAt(i));
    RObject<CByteArray> value(all->GetValueAt(i));
    if (!key || !value) continue;
    const std::string k = key->GetChars();
    if (k == ContainerProperty::MovTimeCodeMode || k == ContainerWriterProperty::MovClapMode) continue;
    // The source's brands and writing software would misdescribe this movie, whose own the muxer writes.
    if (MetadataKeys::DescribesItsContainer(k)) continue;
    std::string v(reinterpret_cast<const char*>(value->GetData()), value->GetLength());
    if (k == ContainerProperty::TimeCode) {
      if (tcMode == 0) continue;
      for (Slot& s : slots_)
        if (s.video) {
          av_dict_set(&s.stream->metadata, "timecode", NormalisedTimeCode(v, s.stream->avg_frame_rate).c_str(), 0);
          break;
        }
      continue;
    }
    av_dict_set(&oc_->metadata, k.c_str(), v.c_str(), 0);
  }
  opts.Set("write_tmcd", tcMode ? "1" : "0");
  // The movie is written under the program's temporary name beside the destination, made here.
  temporary_ = std::make_unique<Zell::DTemporaryFile>(path_);
  temp_ = temporary_->Path();
  int err =
      temporary_->IsOpen() ? avio_open(&oc_->pb, temp_.c_str(), AVIO_FLAG_WRITE) : AVERROR(errno != 0 ? errno : EIO);
  if (err < 0) return Failed("opening \"" + temp_ + "\" for writing", err, kErrIO);
  opened_ = true;
  err = avformat_write_header(oc_.get(), opts.Slot());
  if (err < 0) return Failed("writing the movie header", err, kErrEncoder);
  headerWritten_ = true;
  return kOK;
}

Status MovieMuxer::Write(int slot, AVPacket* packet) {
  std::lock_guard<std::mutex> l(mutex_);
  if (!headerWritten_ || slot < 0 || size_t(slot) >= slots_.size()) return kErrWrongState;
  Slot& s = slots_[size_t(slot)];
  packet->stream_index = s.stream->index;
  av_packet_rescale_ts(packet, s.timeBase, s.stream->time_base);
  // The muxer reports the output's write errors here (a full disk among them) once its buffer is flushed.
  const int err = av_interleaved_write_frame(oc_.get(), packet);
  return err < 0 ? Failed("writing a packet of the movie", err, kErrIO) : kOK;
}

Status MovieMuxer::Finish() {
  std::lock_guard<std::mutex> l(mutex_);
  if (finished_) return kOK;
  finished_ = true;
  Status st = kOK;
  const bool keep = complete_ && !abandoned_ && headerWritten_;
  if (keep) {
    if (const int err = av_write_trailer(oc_.get()); err < 0) st = Failed("writing the movie trailer", err, kErrIO);
  }
  std::function<Status()> postPass;
  if (keep && st == kOK) postPass = PostPass();
  oc_.reset();  // closes the file before the post-pass edits it
  if (keep && st == kOK && postPass) st = postPass();
  if (keep && st == kOK) {
    // The flush to the disk is where a full disk may show last.
    if (!temporary_->Commit(Zell::DTemporaryFile::Access::kAsNewFile))
      st = Failed("saving the movie as \"" + path_ + "\"", AVERROR(errno != 0 ? errno : EIO), kErrIO);
  }
  if (!keep || st != kOK) {
    if (temporary_) temporary_->Discard();
    struct stat now {};
    if (placeholderAllowed_ && ::lstat(path_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size == 0)
      ::unlink(path_.c_str());
    if (st == kOK && !(abandoned_ && cancelled_)) st = kErrFailed;  // nothing complete was written
  }
  return st;
}

}  // namespace Quillmarsh::Mox::Av
