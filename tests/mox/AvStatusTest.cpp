#include <gtest/gtest.h>

#include <cerrno>

#include "mox/internal/AvStatus.h"

namespace {

using namespace Quillmarsh::Mox;

// FFmpeg reports a system error as its negated errno; every such code the layer meets maps to the
// status its callers test for, and anything else to a plain failure.
struct Case {
  int averror;
  Status expected;
};

class AvStatusTest : public testing::TestWithParam<Case> {};

TEST_P(AvStatusTest, MapsTheErrorToItsStatus) {
  EXPECT_EQ(Av::StatusFromAv(GetParam().averror), GetParam().expected) << GetParam().averror;
}

INSTANTIATE_TEST_SUITE_P(SystemErrors, AvStatusTest,
                         testing::Values(Case{0, kOK}, Case{17, kOK}, Case{-EINVAL, kErrInvalidArg},
                                         Case{-ENOMEM, kErrOutOfMemory}, Case{-EPERM, kErrUnsupported},
                                         Case{-ENOSYS, kErrUnsupported}, Case{-EIO, kErrIO}, Case{-ENOENT, kErrIO},
                                         Case{-EACCES, kErrIO}, Case{-EISDIR, kErrIO}, Case{-EAGAIN, kErrFailed},
                                         Case{-123456, kErrFailed}));

// A full disk or quota has a status of its own, so that the export can say so.
INSTANTIATE_TEST_SUITE_P(FullDisk, AvStatusTest,
                         testing::Values(Case{-ENOSPC, kErrNoSpace}, Case{-EDQUOT, kErrNoSpace}));

}  // namespace
