/*
 * Keeps a channel's single-source identifier in step with its source list: a list of one non-null
 * source gives that source's identifier, and no source, several or a null one give "".
 */
#include "media/tracks/MoxAudioChannel.h"

MoxAudioChannel::MoxAudioChannel() = default;
MoxAudioChannel::~MoxAudioChannel() = default;

const std::string& MoxAudioChannel::ModelTypeName() const {
  static const std::string name = "AudioChannel";
  return name;
}

void MoxAudioChannel::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  if (&property == &sources) {
    const auto list = sources();
    singleSourceUniqueID = (list.size() == 1 && list.front()) ? list.front()->SourceUniqueID() : std::string();
  }
}
