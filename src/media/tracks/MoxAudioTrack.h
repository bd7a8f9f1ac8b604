#pragma once
// The model of one audio track (one audio medium) of an opened file. It fills itself from the media
// layer's audio indexer, holds the track's output channels with their sources, and derives display
// values from them: the sample rate as text, format names, the duration in seconds, the channel-layout
// program with its name, and a short label and a file name that tell where the track's audio comes
// from. Every derived value follows its inputs in DidChangeProperty. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "media/tables/AudioChannelPresets.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxChannelSource.h"
#include "media/tracks/MoxTrack.h"
#include "mox/props/CAudioProperties.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAudioIndexer.h"
#include "mox/writer/CAssetAudioWriter.h"

// The media layer's audio format codes (four-character codes; 0 = none).
enum class MoxAudioFormat : uint32_t { None = 0, LinearPCM = Quillmarsh::Mox::FourCC("lpcm") };

class MoxAudioTrack : public MoxTrack {
 public:
  MoxAudioTrack();
  ~MoxAudioTrack() override;

  // Observes the labels of the track's own channels.
  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;
  // Re-reads "Duration" from the indexer; nothing without one.
  void UpdateDuration() override;
  // Fills the properties, the metadata and the channels from the indexer; nothing without one.
  void LoadProperties() override;

  // The reader's indexer of this track's medium; empty without an asset or a reader.
  MoxPtr<Quillmarsh::Mox::CAudioIndexer> AudioIndexer() const;
  // The indexer's audio properties (a copy of its own); empty without an indexer.
  MoxPtr<Quillmarsh::Mox::CAudioProperties> IndexerAudioProperties() const;

  // Recomputes "TrackLabel" and "Filename" from the tracks the sources name; editors of sources call
  // it after editing in place.
  void UpdateChannelSummary();
  void UpdateProgramStringOrChannelLabel();
  // Appends copies of the other track's channels (with new sources) after this track's channels,
  // numbered on, and merges duration, sample rate, language and file name.
  void AppendChannelsFrom(std::shared_ptr<MoxAudioTrack> other);
  // The same for a target track: the other track's channels, each with copies of its sources,
  // numbered on after the target's own, its channel count, duration and summaries following.
  static void CreateCombinedTrack(const std::shared_ptr<MoxAudioTrack>& target,
                                  const std::shared_ptr<MoxAudioTrack>& other);
  // A copy over the same asset and medium, reloaded from the media layer, whose channels are copies
  // of this track's channels with copies of their sources (same asset links): editing the copy, its
  // channels or its sources in place never reaches this track, so an asset's own tracks keep the
  // wiring they were loaded with.
  std::shared_ptr<MoxAudioTrack> Clone();

  // Readers and writers for playback and export. Empty holders when nothing could be made.
  // The track's output described: format, rate, channel count, duration and bit rate.
  virtual MoxPtr<Quillmarsh::Mox::CAudioProperties> CreateOutputAudioProperties();
  // Decoded audio with exactly the track's channels, in a PCM code at a rate (0 keeps the track's):
  // the file's own decoder while the wiring is the identity, else a composition that maps each
  // source channel onto its output channel with its gain and phase (one input per source track).
  virtual MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CreateDecompressedAudioReader(uint32_t format, int32_t sampleRate);
  // A writer of decoded audio in the track's format, rate, channels, language and labels.
  virtual MoxPtr<Quillmarsh::Mox::CAssetAudioWriter> CreateAudioWriter();
  // The file's compressed data of the track, for pass-through.
  virtual MoxPtr<Quillmarsh::Mox::CAssetAudioReader> CreateCompressedAudioReader();
  // A writer of that compressed data: the file's description with the track's language and labels.
  virtual MoxPtr<Quillmarsh::Mox::CAssetAudioWriter> CreateCompressedAudioWriter();
  // True when the track plays its file's medium unchanged: the file's format and channel count, and
  // each channel fed by exactly its own channel of this very track of this track's file (checked
  // against the label wherever the file reports one).
  bool IsIdentityChannelMapping() const;
  // The track's language (three letters, blank-padded) and each channel's label.
  void ApplyLanguageAndChannelLabels(Quillmarsh::Mox::CAudioProperties& properties) const;

  // "48 kHz", "44.1 kHz", "22.050 kHz", "500 Hz".
  static std::string SampleRateText(int32_t sampleRate);
  // The first "Floating Point" as "Float", then the first "Signed Integer" as "Int".
  static std::string ShortFormatText(std::string name);

  Zell::DPropertyT<std::string> trackLabel{this, "TrackLabel"};
  Zell::DPropertyT<int64_t> duration{this, "Duration"};
  Zell::DPropertyT<std::string> filename{this, "Filename"};
  Zell::DPropertyT<int64_t> bitRate{this, "BitRate"};
  Zell::DPropertyT<int32_t> sampleRate{this, "SampleRate"};
  Zell::DPropertyT<std::string> sampleRateString{this, Zell::DProperty::kReadOnly, "SampleRateString"};
  Zell::DPropertyT<int64_t> timeScale{this, "TimeScale"};
  Zell::DPropertyT<int32_t> channelCount{this, "ChannelCount"};
  Zell::DPropertyT<double> durationSeconds{this, Zell::DProperty::kReadOnly, "DurationSeconds"};
  Zell::DPropertyT<std::string> language{this, "Language"};
  Zell::DPropertyFourEnumT<MoxAudioFormat> format{this, "Format", MoxAudioFormat::None};
  Zell::DPropertyT<std::string> formatName{this, Zell::DProperty::kReadOnly, "FormatName"};
  Zell::DPropertyT<std::string> shortFormatName{this, Zell::DProperty::kReadOnly, "ShortFormatName"};
  Zell::DPropertyFourEnumT<MoxAudioFormat> canonicalFormat{this, Zell::DProperty::kReadOnly, "CanonicalFormat",
                                                           MoxAudioFormat::None};
  Zell::DPropertyFourEnumT<MoxAudioFormat> categoricalFormat{this, Zell::DProperty::kReadOnly, "CategoricalFormat",
                                                             MoxAudioFormat::None};
  Zell::DPropertyT<bool> isFormatLPCM{this, Zell::DProperty::kReadOnly, "IsFormatLPCM"};
  Zell::DPropertyObjectT<Zell::DDataController> metadataController{this, "MetadataController"};
  Zell::DPropertyVectorT<Zell::DObject> metadata{this, "Metadata"};
  Zell::DPropertyObjectT<Zell::DDataController> channelController{this, "ChannelController"};
  Zell::DPropertyVectorT<MoxAudioChannel> channels{this, "Channels"};
  Zell::DPropertyFourEnumT<MoxAudioProgram> program{this, "Program", MoxAudioProgram::Multichannel};
  Zell::DPropertyT<std::string> programString{this, "ProgramString"};
  Zell::DPropertyT<std::string> programStringOrChannelLabel{this, "ProgramStringOrChannelLabel"};
  // The sources a downmix program mixes (filled by the inspector).
  Zell::DPropertyVectorT<MoxChannelSource> programMixSource{this, "ProgramMixSource"};
  // Bits of each sample: a PCM format's own, else what the file says of its samples (0 unknown).
  Zell::DPropertyT<int32_t> bitsPerSample{this, Zell::DProperty::kReadOnly, "BitsPerSample"};

 private:
  // The bits per second of the PCM a transcode writes, where the track is given a PCM format in place of
  // its file's; 0 otherwise.
  int64_t TranscodedBitRate() const;
  void UpdateTranscodedBitRate();
  // The decoded reader with the tracks whose readers are being built, outermost first.
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> DecompressedAudioReader(uint32_t format, int32_t sampleRate,
                                                                     std::vector<const MoxAudioTrack*>& building);
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> ComposedAudioReader(uint32_t format, int32_t sampleRate,
                                                                 std::vector<const MoxAudioTrack*>& building);
  // The file's decoder of this track's medium.
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> FileAudioReader(uint32_t format, int32_t sampleRate) const;
  void LoadMetadata(Quillmarsh::Mox::CAudioProperties& properties);
  void LoadChannels(Quillmarsh::Mox::CAudioProperties& properties);
  // Keeps a populated program that still fits the channels, else the first preset that fits.
  void KeepOrMatchProgram();
  void ChannelLabelChanged();
  void FormatChanged();
  template <typename T, typename V>
  void WriteDerived(Zell::DPropertyT<T>& property, V value);

  // "BitRate" is the transcode's, not the file's.
  bool transcodedBitRate_ = false;
};
