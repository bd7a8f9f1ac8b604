#pragma once
// The quarter turns and mirrors of a video track's display matrix: how the stored picture is turned to
// be shown. Other transforms (scales, shears, other angles) are not shown. A value type; any thread.

#include <array>
#include <cstdint>
#include <cstdlib>

namespace Quillmarsh::Mox {

struct DisplayOrientation {
  // The matrix's 2x2 part in whole units: the stored picture's point (p, q) shows at
  // (a p + c q, b p + d q), moved so that the shown picture starts at (0, 0). Each is -1, 0 or 1.
  int32_t a = 1, b = 0, c = 0, d = 1;

  // The orientation of a display matrix (QuickTime's order a, b, u, c, d, v, x, y, w; a to d in 16.16
  // fixed point); false for a matrix that is no quarter turn or mirror (out is then the identity).
  static bool FromMatrix(const int32_t matrix[9], DisplayOrientation& out) noexcept {
    out = DisplayOrientation();
    const int32_t unit = 1 << 16;
    int32_t whole[4];
    const int32_t parts[4] = {matrix[0], matrix[1], matrix[3], matrix[4]};
    for (int i = 0; i < 4; ++i) {
      if (parts[i] != 0 && parts[i] != unit && parts[i] != -unit) return false;
      whole[i] = parts[i] / unit;
    }
    const DisplayOrientation o{whole[0], whole[1], whole[2], whole[3]};
    // Orthogonal with unit length: a turn (of a mirror) by a multiple of 90 degrees.
    if (o.a * o.b + o.c * o.d != 0 || std::abs(o.a * o.d - o.b * o.c) != 1) return false;
    out = o;
    return true;
  }

  bool IsIdentity() const noexcept { return a == 1 && b == 0 && c == 0 && d == 1; }
  // A quarter turn: the shown picture's width is the stored height.
  bool SwapsSides() const noexcept { return a == 0; }

  // Edges in the order left, top, right, bottom (insets of a crop or a clean aperture): those of the
  // stored picture as the shown picture has them, and back.
  template <class T>
  std::array<T, 4> ShownEdges(const std::array<T, 4>& stored) const noexcept {
    std::array<T, 4> shown{};
    for (int e = 0; e < 4; ++e) shown[size_t(ShownEdge(e))] = stored[size_t(e)];
    return shown;
  }
  template <class T>
  std::array<T, 4> StoredEdges(const std::array<T, 4>& shown) const noexcept {
    std::array<T, 4> stored{};
    for (int e = 0; e < 4; ++e) stored[size_t(e)] = shown[size_t(ShownEdge(e))];
    return stored;
  }

 private:
  // The shown edge of a stored edge: the edge's outward direction, transformed.
  int ShownEdge(int edge) const noexcept {
    static constexpr int kDirections[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const int p = kDirections[edge][0], q = kDirections[edge][1];
    const int x = a * p + c * q, y = b * p + d * q;
    for (int e = 0; e < 4; ++e)
      if (kDirections[e][0] == x && kDirections[e][1] == y) return e;
    return edge;
  }
};

}  // namespace Quillmarsh::Mox
