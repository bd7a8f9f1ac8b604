#pragma once
// The result codes of the device hub and the surface queue: negative values are failures, 0 and
// above success. The values are the established ones, so logs and callers compare them as numbers.

#include <cstdint>

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
// A wait that ran out of time (the wait time-out code 258 as a result).
constexpr HRESULT E_WAIT_TIMEOUT = static_cast<HRESULT>(0x80070102);
// A staging copy asked not to wait while the device still draws into it.
constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = static_cast<HRESULT>(0x887A000A);
// The display device's form of the same answer.
constexpr HRESULT D3DERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021C);
// Private data asked for under an identifier that holds none.
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866);
