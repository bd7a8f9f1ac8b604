#include "mox/subtitle/Cea708Decoder.h"

#include <algorithm>

namespace Quillmarsh::Mox::Av {

namespace {

// G2: the special characters A/708 defines; others show as an underscore (as the standard advises
// for characters a decoder lacks).
char32_t G2Char(uint8_t c) {
  switch (c) {
    case 0x20: return U' ';  // transparent space
    case 0x21: return U'\u00A0';
    case 0x25: return U'\u2026';
    case 0x2A: return U'\u0160';
    case 0x2C: return U'\u0152';
    case 0x30: return U'\u2588';
    case 0x31: return U'\u2018';
    case 0x32: return U'\u2019';
    case 0x33: return U'\u201C';
    case 0x34: return U'\u201D';
    case 0x35: return U'\u2022';
    case 0x39: return U'\u2122';
    case 0x3A: return U'\u0161';
    case 0x3C: return U'\u0153';
    case 0x3D: return U'\u2120';
    case 0x3F: return U'\u0178';
    case 0x76: return U'\u215B';
    case 0x77: return U'\u215C';
    case 0x78: return U'\u215D';
    case 0x79: return U'\u215E';
    case 0x7A: return U'\u2502';
    case 0x7B: return U'\u2510';
    case 0x7C: return U'\u2514';
    case 0x7D: return U'\u2500';
    case 0x7E: return U'\u2518';
    case 0x7F: return U'\u250C';
    default: return U'_';
  }
}

}  // namespace

void Cea708Decoder::Window::Clear() {
  for (auto& row : cells) row.fill(0);
  penRow = 0;
  penColumn = 0;
}

std::string Cea708Decoder::Window::Text() const {
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    int last = -1;
    for (int c = 0; c < columns; ++c)
      if (cells[size_t(r)][size_t(c)] != 0 && cells[size_t(r)][size_t(c)] != U' ') last = c;
    for (int c = 0; c <= last; ++c) {
      const char32_t ch = cells[size_t(r)][size_t(c)];
      Utf8Append(line, ch == 0 ? U' ' : ch);
    }
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::string text;
  for (size_t i = first; i < lines.size(); ++i) {
    if (i > first) text += '\n';
    text += lines[i];
  }
  return text;
}

void Cea708Decoder::Utf8Append(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

Cea708Decoder::Cea708Decoder(int service) noexcept : service_(std::clamp(service, 1, 63)) {}

void Cea708Decoder::Reset() {
  packet_.clear();
  packetSize_ = 0;
  for (auto& w : windows_) w = Window{};
  current_ = -1;
  Flush(time_);
}

void Cea708Decoder::Decode(int64_t time, const uint8_t* ccData, size_t size) {
  time_ = time;
  if (!ccData) return;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t head = ccData[i];
    if (!(head & 0x04)) continue;
    const int type = head & 0x03;
    if (type == 3) {
      // A new packet start drops an unfinished one: its service blocks would be cut.
      packet_.clear();
      const int code = ccData[i + 1] & 0x3F;
      packetSize_ = code == 0 ? 128 : size_t(code) * 2;
      packet_.push_back(ccData[i + 1]);
      packet_.push_back(ccData[i + 2]);
    } else if (type == 2) {
      if (packetSize_ == 0) continue;  // data without a start
      packet_.push_back(ccData[i + 1]);
      packet_.push_back(ccData[i + 2]);
    } else {
      continue;
    }
    if (packetSize_ != 0 && packet_.size() >= packetSize_) {
      DecodePacket(packet_.data() + 1, packetSize_ - 1);
      packet_.clear();
      packetSize_ = 0;
    }
  }
  UpdateScreen();
}

void Cea708Decoder::Flush(int64_t time) {
  time_ = time;
  for (auto& cue : open_) {
    cue.end = time;
    if (cue.end > cue.start && ended_.size() < kMaxPendingCues) ended_.push_back(std::move(cue));
  }
  open_.clear();
}

std::vector<Cea708Cue> Cea708Decoder::TakeCues() {
  std::vector<Cea708Cue> cues = std::move(ended_);
  ended_.clear();
  cues.insert(cues.end(), open_.begin(), open_.end());
  return cues;
}

void Cea708Decoder::DecodePacket(const uint8_t* p, size_t size) {
  size_t i = 0;
  while (i < size) {
    int service = p[i] >> 5;
    const size_t blockSize = p[i] & 0x1F;
    ++i;
    if (service == 0) return;  // null service: the rest is padding
    if (service == 7) {
      if (i >= size) return;
      service = p[i] & 0x3F;
      ++i;
    }
    if (blockSize > size - i) return;  // bad block size: the rest of the packet cannot be trusted
    if (service == service_) DecodeServiceBlock(p + i, blockSize);
    i += blockSize;
  }
}

void Cea708Decoder::DecodeServiceBlock(const uint8_t* p, size_t size) {
  size_t i = 0;
  while (i < size) {
    const uint8_t c = p[i];
    size_t used = 0;
    if (c == 0x10) {
      used = DecodeExtended(p + i, size - i);
    } else if (c < 0x20) {
      used = DecodeC0(p + i, size - i);
    } else if (c < 0x80) {
      PutChar(c == 0x7F ? U'\u266A' : char32_t(c));
      used = 1;
    } else if (c < 0xA0) {
      used = DecodeC1(p + i, size - i);
    } else {
      PutChar(char32_t(c));  // G1 is Latin-1
      used = 1;
    }
    if (used == 0) return;  // a command cut by the block's end
    i += used;
  }
}

size_t Cea708Decoder::DecodeExtended(const uint8_t* p, size_t size) {
  if (size < 2) return 0;
  const uint8_t c = p[1];
  size_t length = 2;
  if (c < 0x08)
    length = 2;
  else if (c < 0x10)
    length = 3;
  else if (c < 0x18)
    length = 4;
  else if (c < 0x20)
    length = 5;
  else if (c < 0x80)
    length = 2;
  else if (c < 0x88)
    length = 6;
  else if (c < 0x90)
    length = 7;
  else if (c < 0xA0)
    length = size >= 3 ? 3 + size_t(p[2] & 0x3F) : 3;  // variable-length C3 command
  if (length > size) return 0;
  if (c >= 0x20 && c < 0x80)
    PutChar(G2Char(c));
  else if (c >= 0xA0)
    PutChar(c == 0xA0 ? U'\u33C4' : U'_');  // G3: the [CC] icon, else unknown
  return length;
}

size_t Cea708Decoder::DecodeC0(const uint8_t* p, size_t size) {
  const uint8_t c = p[0];
  const size_t length = c < 0x10 ? 1 : c < 0x18 ? 2 : 3;
  if (length > size) return 0;
  Window* w = current_ >= 0 && windows_[size_t(current_)].defined ? &windows_[size_t(current_)] : nullptr;
  switch (c) {
    case 0x08:  // BS
      if (w && w->penColumn > 0) {
        --w->penColumn;
        w->cells[size_t(w->penRow)][size_t(w->penColumn)] = 0;
      }
      break;
    case 0x0C:  // FF: clear the window, pen home
      if (w) w->Clear();
      break;
    case 0x0D:  // CR
      if (w) CarriageReturn(*w);
      break;
    case 0x0E:  // HCR: clear the pen's row
      if (w) {
        w->cells[size_t(w->penRow)].fill(0);
        w->penColumn = 0;
      }
      break;
    case 0x18: {  // P16: a 16-bit character (surrogate halves are no characters)
      const char32_t ch = char32_t(p[1]) << 8 | p[2];
      PutChar(ch >= 0xD800 && ch <= 0xDFFF ? U'_' : ch);
      break;
    }
    default: break;  // NUL, ETX and the reserved codes
  }
  return length;
}

size_t Cea708Decoder::DecodeC1(const uint8_t* p, size_t size) {
  const uint8_t c = p[0];
  size_t length = 1;
  if (c >= 0x88 && c <= 0x8D)
    length = 2;
  else if (c == 0x90 || c == 0x92)
    length = 3;
  else if (c == 0x91)
    length = 4;
  else if (c == 0x97)
    length = 5;
  else if (c >= 0x98)
    length = 7;
  if (length > size) return 0;
  if (c <= 0x87) {  // CW0-CW7
    if (windows_[c & 7].defined) current_ = c & 7;
    return length;
  }
  switch (c) {
    case 0x88: ForWindows(p[1], [](Window& w) { w.Clear(); }); break;               // CLW
    case 0x89: ForWindows(p[1], [](Window& w) { w.visible = true; }); break;        // DSW
    case 0x8A: ForWindows(p[1], [](Window& w) { w.visible = false; }); break;       // HDW
    case 0x8B: ForWindows(p[1], [](Window& w) { w.visible = !w.visible; }); break;  // TGW
    case 0x8C:                                                                      // DLW
      for (int i = 0; i < 8; ++i)
        if (p[1] & (1 << i)) {
          windows_[size_t(i)] = Window{};
          if (current_ == i) current_ = -1;
        }
      break;
    case 0x8F:  // RST
      for (auto& w : windows_) w = Window{};
      current_ = -1;
      break;
    case 0x92:  // SPL: row, column
      if (current_ >= 0) {
        Window& w = windows_[size_t(current_)];
        w.penRow = std::min(p[1] & 0x0F, w.rows - 1);
        w.penColumn = std::min(p[2] & 0x3F, w.columns - 1);
      }
      break;
    default:
      if (c >= 0x98) DefineWindow(c & 7, p + 1);
      break;  // DLY, DLC, pen and window attributes: no effect on the text
  }
  return length;
}

void Cea708Decoder::ForWindows(uint8_t bitmap, void (*action)(Window&)) {
  for (int i = 0; i < 8; ++i)
    if ((bitmap & (1 << i)) && windows_[size_t(i)].defined) action(windows_[size_t(i)]);
}

void Cea708Decoder::DefineWindow(int id, const uint8_t* params) {
  Window& w = windows_[size_t(id)];
  const bool fresh = !w.defined;
  w.defined = true;
  w.visible = (params[0] & 0x20) != 0;
  w.priority = params[0] & 0x07;
  w.relative = (params[1] & 0x80) != 0;
  w.anchorVertical = params[1] & 0x7F;
  w.anchorHorizontal = params[2];
  w.anchorPoint = params[3] >> 4;
  if (w.anchorPoint > 8) w.anchorPoint = 0;
  w.rows = std::min((params[3] & 0x0F) + 1, kMaxRows);
  w.columns = std::min((params[4] & 0x3F) + 1, kMaxColumns);
  if (fresh) w.Clear();
  w.penRow = std::min(w.penRow, w.rows - 1);
  w.penColumn = std::min(w.penColumn, w.columns - 1);
  current_ = id;
}

void Cea708Decoder::CarriageReturn(Window& w) {
  w.penColumn = 0;
  if (w.penRow + 1 < w.rows) {
    ++w.penRow;
    return;
  }
  // Past the last row the window rolls up.
  for (int r = 1; r < w.rows; ++r) w.cells[size_t(r - 1)] = w.cells[size_t(r)];
  w.cells[size_t(w.rows - 1)].fill(0);
}

void Cea708Decoder::PutChar(char32_t c) {
  if (current_ < 0) return;
  Window& w = windows_[size_t(current_)];
  if (!w.defined) return;
  if (w.penColumn >= w.columns) CarriageReturn(w);
  w.cells[size_t(w.penRow)][size_t(w.penColumn)] = c;
  ++w.penColumn;
}

void Cea708Decoder::UpdateScreen() {
  std::vector<Cea708Cue> shown;
  for (const Window& w : windows_) {
    if (!w.defined || !w.visible) continue;
    std::string text = w.Text();
    if (text.empty()) continue;
    Cea708Cue cue;
    cue.start = time_;
    cue.text = std::move(text);
    cue.anchorPoint = w.anchorPoint;
    cue.anchorVertical = w.anchorVertical;
    cue.anchorHorizontal = w.anchorHorizontal;
    cue.relative = w.relative;
    cue.priority = w.priority;
    shown.push_back(std::move(cue));
  }
  const auto same = [](const Cea708Cue& a, const Cea708Cue& b) {
    return a.text == b.text && a.anchorPoint == b.anchorPoint && a.anchorVertical == b.anchorVertical &&
           a.anchorHorizontal == b.anchorHorizontal && a.relative == b.relative;
  };
  if (std::equal(shown.begin(), shown.end(), open_.begin(), open_.end(), same)) return;
  Flush(time_);
  open_ = std::move(shown);
}

}  // namespace Quillmarsh::Mox::Av
