#include "mox/props/CAudioProperties.h"

namespace Quillmarsh::Mox {

CAudioProperties::CAudioProperties(const CAudioProperties* other) noexcept : CMediaProperties(kType, other) {
  if (other) a_ = other->a_;
}

Status CAudioProperties::GetChannelLabel(int32_t channel, int32_t& label) const noexcept {
  if (channel < 0 || channel >= a_.channels) {
    label = 0;
    return kErrInvalidArg;
  }
  label = a_.labels[channel];
  return kOK;
}

Status CAudioProperties::SetChannelLabel(int32_t channel, int32_t label) noexcept {
  if (channel < 0 || channel >= kMaxChannels) return kErrInvalidArg;
  a_.labels[channel] = label;
  return kOK;
}

void CAudioProperties::SetChannels(int32_t channels) noexcept {
  a_.channels = channels < 0 ? 0 : channels > kMaxChannels ? kMaxChannels : channels;
}

}  // namespace Quillmarsh::Mox
