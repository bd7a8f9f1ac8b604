/*
 * Makes reference frames with ffmpeg, compares pictures numerically and finds parts of the
 * player's window in screen grabs by their colours. The results are plain values with no state
 * kept between calls, and failure shows as an empty value or a worst score instead of an
 * exception. Decoded frames feed the matching, which rests on one error measure. For the scrubber,
 * the track found first gives the row to grab, and that grab with the same track gives the
 * playhead's position.
 */
#include "e2e/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "e2e/Process.h"

namespace tavrel::e2e {
namespace {

bool NearColour(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

QImage FfmpegFrame(const std::string& clip, double seconds, QSize size) {
  const std::vector<QImage> frames = FfmpegFrames(clip, seconds, 1, size);
  return frames.empty() ? QImage() : frames.front();
}

std::vector<QImage> FfmpegFrames(const std::string& clip, double seconds, int count, QSize size) {
  if (size.isEmpty()) {
    // The probe prints the size as, say, "640x360"; atoi stops at the x, so the first call reads
    // 640 and the second, begun just past it, 360.
    const CommandResult probe = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=width,height", "-of", "csv=p=0:s=x", clip});
    const auto x = probe.out.find('x');
    if (!probe.Ok() || x == std::string::npos) return {};
    size = QSize(std::atoi(probe.out.c_str()), std::atoi(probe.out.c_str() + x + 1));
    if (size.isEmpty() || count <= 0) return {};
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", std::max(0.0, seconds));
  const std::string scale = "scale=" + std::to_string(size.width()) + ":" + std::to_string(size.height()) +
                            ":flags=bilinear:in_color_matrix=auto";
  // Raw rgb24 has no headers, so the output is frames back to back: at 640x360 a row is 1920 bytes
  // and a frame 691200.
  const CommandResult decoded =
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-ss", time, "-i", clip, "-frames:v", std::to_string(count),
                  "-vf", scale, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                 {}, std::chrono::seconds(30));
  std::vector<QImage> frames;
  if (!decoded.Ok()) return frames;
  const size_t line = size_t(size.width()) * 3;
  const size_t bytes = line * size_t(size.height());
  // Only whole frames are taken; a cut-off last one is dropped.
  for (size_t at = 0; at + bytes <= decoded.out.size() && int(frames.size()) < count; at += bytes) {
    QImage image(size, QImage::Format_RGB888);
    // Copied row by row because QImage pads its rows to four bytes: at 322 pixels wide ffmpeg's
    // row has 966 bytes, the image's 968.
    for (int y = 0; y < size.height(); ++y) std::memcpy(image.scanLine(y), decoded.out.data() + at + y * line, line);
    frames.push_back(image.convertToFormat(QImage::Format_RGB32));
  }
  return frames;
}

double Rmse(const QImage& a, const QImage& b, int compareWidth) {
  if (a.isNull() || b.isNull()) return 1.0;
  QSize size = b.size();
  // A 640x360 picture is compared at 320x180; the floor of 1 keeps a very flat one from losing its
  // height.
  if (size.width() > compareWidth) size = QSize(compareWidth, std::max(1, b.height() * compareWidth / b.width()));
  const QImage x =
      a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  const QImage y =
      b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < size.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < size.width(); ++col) {
      const double dr = qRed(p[col]) - qRed(q[col]), dg = qGreen(p[col]) - qGreen(q[col]),
                   db = qBlue(p[col]) - qBlue(q[col]);
      sum += dr * dr + dg * dg + db * db;
    }
  }
  // Averaged over three channels a pixel, so black against white gives exactly 1.
  return std::sqrt(sum / (3.0 * size.width() * size.height())) / 255.0;
}

Match BestMatch(const QImage& picture, const std::vector<QImage>& candidates) {
  Match best;
  if (picture.isNull() || candidates.empty()) return best;
  // Scaled once to the size Rmse compares at, not once for each candidate.
  QSize size = candidates.front().size();
  // Has to equal Rmse's default compareWidth, or the picture scaled here would be scaled a second
  // time there.
  constexpr int kCompareWidth = 320;
  if (size.width() > kCompareWidth)
    size = QSize(kCompareWidth, std::max(1, size.height() * kCompareWidth / size.width()));
  const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  for (size_t n = 0; n < candidates.size(); ++n) {
    // The prepared copy fits only candidates shaped like the first; others get the full picture.
    const double error = Rmse(candidates[n].size() == candidates.front().size() ? scaled : picture, candidates[n]);
    // The first candidate is taken even at an error of 1; on a tie the earlier one stays.
    if (best.index < 0 || error < best.rmse) best = {int(n), error};
  }
  return best;
}

double LumaSpread(const QImage& picture) {
  if (picture.isNull()) return 0.0;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  double sum = 0, squares = 0;
  size_t count = 0;
  // Every second pixel each way is plenty for a spread.
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x += 2) {
      const double luma = 0.299 * qRed(line[x]) + 0.587 * qGreen(line[x]) + 0.114 * qBlue(line[x]);
      sum += luma;
      squares += luma * luma;
      ++count;
    }
  }
  if (count == 0) return 0.0;
  const double mean = sum / double(count);
  // Mean of the squares less the square of the mean; rounding can push a flat picture slightly
  // below zero, which the clamp keeps from becoming NaN.
  return std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
}

bool NotBlank(const QImage& picture, double spread) { return LumaSpread(picture) > spread; }

MeanColour Mean(const QImage& picture, const QRect& region) {
  MeanColour mean;
  if (picture.isNull()) return mean;
  // A null region means the whole picture; one wholly outside it yields zeros.
  const QRect area = region.isNull() ? picture.rect() : region.intersected(picture.rect());
  if (area.isEmpty()) return mean;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  double r = 0, g = 0, b = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      r += qRed(line[x]);
      g += qGreen(line[x]);
      b += qBlue(line[x]);
    }
  }
  const double count = double(area.width()) * area.height();
  return {r / count, g / count, b / count};
}

// An 800x656 area at the origin with 56 reserved leaves 600 rows; a 640x360 video then scales by
// 1.25 to 800x450 and sits at y 75.
QRect FittedPicture(const QRect& area, QSize video, int reservedBelow) {
  const double height = area.height() - reservedBelow;
  if (video.isEmpty() || area.width() <= 0 || height <= 0) return {};
  const double k = std::min(area.width() / double(video.width()), height / video.height());
  const double w = k * video.width(), h = k * video.height();
  return QRect(int(std::lround(area.x() + (area.width() - w) / 2)), int(std::lround(area.y() + (height - h) / 2)),
               int(std::lround(w)), int(std::lround(h)));
}

int MenuStripHeight(const QImage& client) {
  if (client.height() < 2 || client.width() < 4) return 0;
  // The strip is light; the video view below it is black or the picture.
  const QRgb strip = client.pixel(1, 0);
  if (qGray(strip) < 128) return 0;
  // Each row is compared with the top one, not its neighbour, so a slow fade still ends the strip;
  // 80 rows is the limit.
  int rows = 0;
  while (rows < client.height() && rows < 80 && NearColour(client.pixel(1, rows), strip, 24)) ++rows;
  return rows;
}

QRect ScrubberTrack(const QImage& screen, const QRect& client, int rowHeight) {
  const auto white = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200; };
  QRect track;
  for (int y = client.bottom() - rowHeight; y < client.bottom() - 8 && track.isEmpty(); ++y) {
    int run = 0;
    // Runs one column past the right edge, without reading it, so that a run touching the edge is
    // closed too.
    for (int x = client.left(); x <= client.right() + 1; ++x) {
      if (x <= client.right() && white(screen.pixel(x, y))) {
        ++run;
        continue;
      }
      // In a client 800 wide, only runs of 201 to 599 pixels count, which rules out short white
      // marks and rows white from end to end.
      if (run > 200 && run < client.width() - 200 && run > track.width()) track = QRect(x - run, y, run, 1);
      run = 0;
    }
  }
  return track;
}

// Four pixels wider on each side, so a playhead at either end of the track is still whole;
// PlayheadX takes off the same 4.
QRect PlayheadRow(const QRect& track) { return QRect(track.left() - 4, track.top() - 3, track.width() + 8, 1); }

double PlayheadX(const QImage& row, const QRect& track) {
  double sum = 0, weight = 0;
  for (int x = 0; x < row.width(); ++x) {
    // Greys up to 64 count as background. With the track's left at 100, greys of 164 and 114 in
    // columns 14 and 15 weigh 100 and 50, giving x 110.33.
    const int light = qGray(row.pixel(x, 0)) - 64;
    if (light <= 0) continue;
    sum += light * (track.left() - 4 + x);
    weight += light;
  }
  return weight > 0 ? sum / weight : -1.0;
}

// One pixel of slack on both sides: for a pointer at 300 and frames 5 pixels wide, 294 to 301
// passes.
bool PlayheadAtPointer(double playhead, int pointerX, double frameWidth) {
  return playhead >= pointerX - frameWidth - 1.0 && playhead <= pointerX + 1.0;
}

}  // namespace tavrel::e2e
