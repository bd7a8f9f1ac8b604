#pragma once
// Status results of the media layer. Zero is success (and the only success value the layer returns);
// below zero is failure, except the two end-of-data codes, which callers treat as states.

#include <cstdint>

namespace Quillmarsh::Mox {

using Status = int32_t;

inline constexpr Status kOK = 0;
inline constexpr Status kErrFailed = -19000;      // anything without a better code
inline constexpr Status kErrNoCurrent = -19001;   // list enumerator has no current element
inline constexpr Status kErrInvalidArg = -19002;  // null pointer or value out of range
inline constexpr Status kErrOutOfMemory = -19003;
inline constexpr Status kErrUnsupported = -19004;  // no demuxer, decoder or encoder for it
inline constexpr Status kErrIO = -19005;
inline constexpr Status kErrDecoder = -19006;  // corrupt or undecodable data
inline constexpr Status kErrEncoder = -19007;
inline constexpr Status kErrWrongState = -19008;  // call out of order
inline constexpr Status kErrCancelled = -19009;
inline constexpr Status kErrNotInitialized = -19010;  // call before Begin, or on an object whose Create failed
inline constexpr Status kErrTimedOut = -19011;        // monitor Wait ran out of time
inline constexpr Status kErrNoSpace = -19012;         // the file system (or the user's quota) is full
inline constexpr Status kNotYetAvailable = -19271;    // the indexer has not got there yet: ask again later
inline constexpr Status kEndOfData = -19272;

// True for the two end-of-data states, which are not failures and are not logged.
constexpr bool IsDataState(Status s) { return s == kNotYetAvailable || s == kEndOfData; }
constexpr bool IsFailure(Status s) { return s < 0 && !IsDataState(s); }

}  // namespace Quillmarsh::Mox
