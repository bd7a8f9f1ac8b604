/*
 * Looks up the name for the number at the key path; a null object counts as number 0.
 */
#include "inspector/formatters/SFormatterAudioChannelLabel.h"

#include "media/tables/AudioChannelLabels.h"

namespace Zell {

std::string SFormatterAudioChannelLabel::FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) {
  return AudioChannelLabelName(object ? object->AsInt32ForKeyPath(keyPath) : 0);
}

}  // namespace Zell
