#include "mox/internal/AssScriptBounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace Quillmarsh::Mox::Av {

namespace {

// Every size of a script scales with the picture over its play resolution (the layout resolution for
// blur and unscaled borders): the play resolution is raised to at least a sixteenth of the picture,
// the layout resolution held between a sixteenth and four times the picture, its shape within four
// times the picture's.
constexpr double kMaxUpscale = 16;
constexpr double kMaxLayoutDownscale = 4;
constexpr double kMaxLayoutAspect = 4;
// Text at most as tall as the play area; borders, shadows and blur a tenth of it; scaling four times;
// shear four times; 32 edge blurs; positions and drawing points two play areas beyond the edges;
// drawings at most \p24 (a finer scale only shrinks them); times, accelerations and karaoke within
// plain numbers.
constexpr double kBorderPart = 0.1;
constexpr double kMaxScale = 4;
constexpr double kMaxShear = 4;
constexpr double kMaxBe = 32;
constexpr double kReach = 2;
constexpr int kMaxDrawingScale = 24;
constexpr double kMaxAcceleration = 1000;
constexpr double kMaxDuration = 1e7;
constexpr size_t kMaxNameBytes = 256;
// One render draws at most 256 pictures' worth of glyph and drawing boxes, 20,000 glyphs and points
// and 20,000 tags.
constexpr double kInkPictures = 256;
constexpr size_t kMaxGlyphs = 20000;
constexpr size_t kMaxTags = 20000;
// libass keeps seven arguments of a tag, and one more to tell that there were more.
constexpr size_t kMaxArgs = 8;

enum class Kind {
  kBorder,      // xbord ybord bord
  kShadow,      // xshad yshad shad
  kShear,       // fax fay
  kBlur,        // blur
  kScale,       // fscx fscy (percent)
  kScaleReset,  // fsc
  kSpacing,     // fsp
  kFontSize,    // fs, also relative: fs+ fs-
  kAngle,       // frx fry frz fr
  kFont,        // fn
  kHex,         // alpha 1a..4a c 1c..4c
  kInteger,     // an a b i u s q fe
  kKaraoke,     // kt kf K ko k
  kBe,          // be
  kDrawing,     // p
  kBaseline,    // pbo
  kPoint,       // pos org
  kMove,        // move
  kFade,        // fade fad
  kTransform,   // t
  kClip,        // clip iclip
  kStyle,       // r
};

// Which of the two sides a size tag sets.
enum Axis : unsigned { kX = 1, kY = 2, kBoth = 3 };

struct TagName {
  const char* name;
  Kind kind;
  bool complex;  // its arguments are only those in parentheses
  unsigned axis;
};

// In libass's order: a name is the first of these that starts the tag's text.
constexpr TagName kTags[] = {
    {"xbord", Kind::kBorder, false, kX}, {"ybord", Kind::kBorder, false, kY},   {"xshad", Kind::kShadow, false, kX},
    {"yshad", Kind::kShadow, false, kY}, {"fax", Kind::kShear, false, kX},      {"fay", Kind::kShear, false, kY},
    {"iclip", Kind::kClip, true, 0},     {"blur", Kind::kBlur, false, 0},       {"fscx", Kind::kScale, false, kX},
    {"fscy", Kind::kScale, false, kY},   {"fsc", Kind::kScaleReset, false, 0},  {"fsp", Kind::kSpacing, false, 0},
    {"fs", Kind::kFontSize, false, 0},   {"bord", Kind::kBorder, false, kBoth}, {"move", Kind::kMove, true, 0},
    {"frx", Kind::kAngle, false, 0},     {"fry", Kind::kAngle, false, 0},       {"frz", Kind::kAngle, false, 0},
    {"fr", Kind::kAngle, false, 0},      {"fn", Kind::kFont, false, 0},         {"alpha", Kind::kHex, false, 0},
    {"an", Kind::kInteger, false, 0},    {"a", Kind::kInteger, false, 0},       {"pos", Kind::kPoint, true, 0},
    {"fade", Kind::kFade, true, 0},      {"fad", Kind::kFade, true, 0},         {"org", Kind::kPoint, true, 0},
    {"t", Kind::kTransform, true, 0},    {"clip", Kind::kClip, true, 0},        {"c", Kind::kHex, false, 0},
    {"1c", Kind::kHex, false, 0},        {"2c", Kind::kHex, false, 0},          {"3c", Kind::kHex, false, 0},
    {"4c", Kind::kHex, false, 0},        {"1a", Kind::kHex, false, 0},          {"2a", Kind::kHex, false, 0},
    {"3a", Kind::kHex, false, 0},        {"4a", Kind::kHex, false, 0},          {"r", Kind::kStyle, false, 0},
    {"be", Kind::kBe, false, 0},         {"b", Kind::kInteger, false, 0},       {"i", Kind::kInteger, false, 0},
    {"kt", Kind::kKaraoke, false, 0},    {"kf", Kind::kKaraoke, false, 0},      {"K", Kind::kKaraoke, false, 0},
    {"ko", Kind::kKaraoke, false, 0},    {"k", Kind::kKaraoke, false, 0},       {"shad", Kind::kShadow, false, kBoth},
    {"s", Kind::kInteger, false, 0},     {"u", Kind::kInteger, false, 0},       {"pbo", Kind::kBaseline, false, 0},
    {"p", Kind::kDrawing, false, 0},     {"q", Kind::kInteger, false, 0},       {"fe", Kind::kInteger, false, 0},
};

// libass skips these between a backslash and a name, and around arguments.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// strtod skips these before a number.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Lexed {
  const TagName* tag = nullptr;  // null for a name libass does not know
  std::vector<std::string_view> args;
  bool backslashArg = false;  // the last argument runs through a backslash (a transform's tags)
};

void PushArg(std::vector<std::string_view>& args, const char* start, const char* end) {
  if (args.size() >= kMaxArgs) return;
  while (end > start && IsBlank(end[-1])) --end;
  if (end > start) args.emplace_back(start, size_t(end - start));
}

// The tags of an override block (its text between the braces, or a transform's tags), read as
// libass's lexer reads them: after a backslash and blanks, the name runs to a parenthesis or the next
// backslash; parenthesised arguments come first, split at commas, and one that holds a backslash
// runs to the closing parenthesis; a plain tag's argument is the rest of its name.
std::vector<Lexed> Lex(std::string_view block) {
  std::vector<Lexed> tags;
  const char* p = block.data();
  const char* const end = p + block.size();
  while (p < end) {
    while (p < end && *p != '\\') ++p;
    if (p >= end) break;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    const char* q = p;
    while (q < end && *q != '(' && *q != '\\') ++q;
    if (q == p) continue;
    const char* const nameEnd = q;
    Lexed lexed;
    if (q < end && *q == '(') {
      ++q;
      for (;;) {
        while (q < end && IsBlank(*q)) ++q;
        const char* r = q;
        while (r < end && *r != ',' && *r != '\\' && *r != ')') ++r;
        if (r < end && *r == ',') {
          PushArg(lexed.args, q, r);
          q = r + 1;
          continue;
        }
        if (r < end && *r == '\\') {
          lexed.backslashArg = true;
          const void* paren = std::memchr(r, ')', size_t(end - r));
          r = paren ? static_cast<const char*>(paren) : end;
        }
        PushArg(lexed.args, q, r);
        q = r < end ? r + 1 : end;
        break;
      }
    }
    for (const TagName& tag : kTags) {
      const size_t n = std::strlen(tag.name);
      if (size_t(nameEnd - p) >= n && std::memcmp(p, tag.name, n) == 0) {
        lexed.tag = &tag;
        if (!tag.complex) PushArg(lexed.args, p + n, nameEnd);
        break;
      }
    }
    tags.push_back(std::move(lexed));
    p = q;
  }
  return tags;
}

// A number as libass reads it (strtod in the C locale, after white space and a sign); 0 when none.
double ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0;
  double value = 0;
  const char* first = text.data() + i;
  const auto [past, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (past == first) return 0;
  if (error == std::errc::result_out_of_range) {
    // Too large or too small to hold: which, the exponent's sign tells.
    const std::string_view number(first, size_t(past - first));
    const size_t exponent = number.find_first_of("eE");
    value = exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-'
                ? 0.0
                : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

// An integer as libass reads it (strtoll in base 10, held to 32 bits); 0 when none.
int32_t ReadInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min<int64_t>(value * 10 + (text[i] - '0'), 1LL << 40);
  value = negative ? -value : value;
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double Clamped(double value, double low, double high) {
  if (std::isnan(value)) return low > 0 || high < 0 ? low : 0;
  return std::clamp(value, low, high);
}

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value) || value == 0) value = 0;  // nor "-0"
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

void AppendInteger(std::string& out, int64_t value) { out += std::to_string(value); }

// A family or style name as the tag gives it, without what could start or end another construct.
std::string PlainName(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, kMaxNameBytes)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '(' || c == ')' || c == '{' || c == '}') continue;
    out += c;
  }
  return out;
}

// A colour or alpha argument up to the first character libass's reading would stop at anyway.
std::string_view HexArgument(std::string_view arg) {
  size_t n = 0;
  while (n < arg.size()) {
    const char c = arg[n];
    const bool hex = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '&' && c != 'H' && c != 'x' && c != 'X' && c != '+' && c != '-' && !IsBlank(c)) break;
    ++n;
  }
  return arg.substr(0, n);
}

// The sizes that decide how much a glyph or a drawing inks: the style's, then as the tags set them
// (a transform's target counts as reached).
struct InkState {
  double fontSize = 0, scaleX = 1, scaleY = 1, borderX = 0, borderY = 0, shadowX = 0, shadowY = 0, blur = 0, be = 0,
         shearX = 0, shearY = 0;
  int drawing = 0;
};

InkState StateOf(const ASS_Style& style, int drawing) {
  InkState s;
  s.fontSize = style.FontSize;
  s.scaleX = style.ScaleX;
  s.scaleY = style.ScaleY;
  s.borderX = s.borderY = style.Outline;
  s.shadowX = s.shadowY = style.Shadow;
  s.blur = style.Blur;
  s.drawing = drawing;
  return s;
}

// The picture pixels that a box of w x h picture pixels inks with the state's border, blur and shadow.
double InkOf(double w, double h, const InkState& s, const AssLimits& limits) {
  const double border = std::max(std::fabs(s.borderX), std::fabs(s.borderY)) * limits.borderPixels;
  const double pad = 2 * (border + 3 * std::fabs(s.blur) * limits.blurPixels + s.be);
  double ink = (std::fabs(w) * (1 + std::fabs(s.shearX)) + pad) * (std::fabs(h) * (1 + std::fabs(s.shearY)) + pad);
  if (border > 0) ink *= 2;
  if (s.shadowX != 0 || s.shadowY != 0) ink *= 2;
  return std::isfinite(ink) ? ink : std::numeric_limits<double>::infinity();
}

// A drawing's commands as libass tokenizes them (m n l b s set the kind, numbers pair into points,
// c closes a spline, anything else is skipped), written back with each point held within reach.
struct Drawing {
  std::string commands;
  size_t points = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The number at text[i] as libass's drawing reader finds one (after white space); its length in used.
bool NumberAt(std::string_view text, size_t i, double& value, size_t& used) {
  size_t j = i;
  while (j < text.size() && IsSpace(text[j])) ++j;
  size_t k = j;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  if (k >= text.size() || !(IsDigit(text[k]) || (text[k] == '.' && k + 1 < text.size() && IsDigit(text[k + 1]))))
    return false;
  const char* first = text.data() + k;
  double magnitude = 0;
  const auto [past, error] = std::from_chars(first, text.data() + text.size(), magnitude, std::chars_format::general);
  if (past == first) return false;
  if (error == std::errc::result_out_of_range) magnitude = ReadNumber(std::string_view(first, size_t(past - first)));
  value = text[j] == '-' ? -magnitude : magnitude;
  used = size_t(past - text.data()) - i;
  return true;
}

Drawing RewriteDrawing(std::string_view text, double reach) {
  Drawing drawing;
  char kind = 0, written = 0;
  bool haveX = false;
  double x = 0;
  for (size_t i = 0; i < text.size();) {
    double value = 0;
    size_t used = 0;
    if (text[i] == 'c') {
      drawing.commands += "c ";
      written = 0;
      ++i;
    } else if (NumberAt(text, i, value, used)) {
      value = Clamped(value, -reach, reach);
      if (!haveX) {
        x = value;
        haveX = true;
      } else {
        haveX = false;
        if (kind != 0) {
          if (kind != written) {
            drawing.commands += kind;
            drawing.commands += ' ';
            written = kind;
          }
          AppendNumber(drawing.commands, x);
          drawing.commands += ' ';
          AppendNumber(drawing.commands, value);
          drawing.commands += ' ';
          if (drawing.points++ == 0) {
            drawing.minX = drawing.maxX = x;
            drawing.minY = drawing.maxY = value;
          }
          drawing.minX = std::min(drawing.minX, x);
          drawing.maxX = std::max(drawing.maxX, x);
          drawing.minY = std::min(drawing.minY, value);
          drawing.maxY = std::max(drawing.maxY, value);
        }
      }
      i += used;
    } else {
      if (std::strchr("mnlbs", text[i]) && text[i] != 0) kind = text[i];
      ++i;
    }
  }
  while (!drawing.commands.empty() && drawing.commands.back() == ' ') drawing.commands.pop_back();
  return drawing;
}

// The reach of drawing points at a drawing scale: \pN divides them by 2^(N-1).
double DrawingReach(const AssLimits& limits, int scale) {
  return limits.drawingReach * std::ldexp(1.0, std::max(scale, 1) - 1);
}

// Writes one event's text anew, within the limits and the budget.
class EventWriter {
 public:
  EventWriter(const ASS_Track& track, const ASS_Style& style, const AssLimits& limits, AssBudget& budget)
      : track_(track), style_(style), limits_(limits), budget_(budget), state_(StateOf(style, 0)) {}

  // The text as libass walks it: a brace with a closing one after it opens a block; in a drawing the
  // commands run to the next brace; otherwise one character, or an escape of two ("\{", "\N").
  std::string Write(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size() && !budget_.spent;) {
      const size_t close = text[i] == '{' ? text.find('}', i + 1) : std::string_view::npos;
      if (close != std::string_view::npos) {
        std::string tags;
        WriteTags(text.substr(i + 1, close - i - 1), false, tags);
        if (!tags.empty()) out += '{' + tags + '}';
        i = close + 1;
      } else if (state_.drawing > 0) {
        const size_t next = std::min(text.find('{', i + 1), text.size());
        WriteDrawing(text.substr(i, next - i), out);
        i = next;
      } else {
        i = WriteText(text, i, out);
      }
    }
    return out;
  }

 private:
  // The characters from text[i] to the next block or drawing, their glyphs charged; where the budget
  // ends, so does the event. Gives where it stopped.
  size_t WriteText(std::string_view text, size_t i, std::string& out) {
    const double glyphInk = InkOf(state_.fontSize * limits_.pixelsX * state_.scaleX,
                                  state_.fontSize * limits_.pixelsY * state_.scaleY, state_, limits_);
    while (i < text.size()) {
      if (text[i] == '{' && text.find('}', i + 1) != std::string_view::npos) break;
      size_t n = 1;
      if (text[i] == '\\' && i + 1 < text.size() && std::strchr("{}Nnh", text[i + 1]) && text[i + 1] != 0) n = 2;
      // A character runs through the bytes that continue its UTF-8 sequence.
      while (n == 1 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
      if (budget_.glyphs == 0 || !(glyphInk <= budget_.ink)) {
        budget_.spent = true;
        return text.size();
      }
      --budget_.glyphs;
      budget_.ink -= glyphInk;
      out.append(text.substr(i, n));
      i += n;
    }
    return i;
  }

  void WriteDrawing(std::string_view text, std::string& out) {
    const Drawing drawing = RewriteDrawing(text, DrawingReach(limits_, state_.drawing));
    if (drawing.points == 0) return;
    const double unit = std::ldexp(1.0, -(state_.drawing - 1));
    const double ink = InkOf((drawing.maxX - drawing.minX) * unit * limits_.pixelsX * state_.scaleX,
                             (drawing.maxY - drawing.minY) * unit * limits_.pixelsY * state_.scaleY, state_, limits_);
    if (drawing.points > budget_.glyphs || !(ink <= budget_.ink)) {
      budget_.spent = true;
      return;
    }
    budget_.glyphs -= drawing.points;
    budget_.ink -= ink;
    out += drawing.commands;
  }

  void WriteTags(std::string_view block, bool nested, std::string& out) {
    for (const Lexed& lexed : Lex(block)) {
      if (!lexed.tag || budget_.tags == 0) continue;
      const size_t before = out.size();
      WriteTag(lexed, nested, out);
      if (out.size() != before) --budget_.tags;
    }
  }

  // A size's new value: set, or (in a transform) the larger of the two, which it reaches.
  static void Set(double& size, double value, bool nested) { size = nested ? std::max(size, value) : value; }

  void Begin(std::string& out, const TagName& tag) {
    out += '\\';
    out += tag.name;
  }

  void WriteTag(const Lexed& lexed, bool nested, std::string& out) {
    const TagName& tag = *lexed.tag;
    const bool hasArg = !lexed.args.empty();
    const std::string_view arg = hasArg ? lexed.args[0] : std::string_view();
    switch (tag.kind) {
      case Kind::kBorder:
      case Kind::kShadow: {
        const bool border = tag.kind == Kind::kBorder;
        const double styled = border ? style_.Outline : style_.Shadow;
        const double value = hasArg ? Clamped(ReadNumber(arg), border ? 0 : -limits_.border, limits_.border) : styled;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, value);
        double& x = border ? state_.borderX : state_.shadowX;
        double& y = border ? state_.borderY : state_.shadowY;
        if (tag.axis & kX) Set(x, std::fabs(value), nested);
        if (tag.axis & kY) Set(y, std::fabs(value), nested);
        return;
      }
      case Kind::kShear: {
        const double value = hasArg ? Clamped(ReadNumber(arg), -kMaxShear, kMaxShear) : 0;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, value);
        Set(tag.axis == kX ? state_.shearX : state_.shearY, std::fabs(value), nested);
        return;
      }
      case Kind::kBlur: {
        const double value = hasArg ? Clamped(ReadNumber(arg), 0, limits_.blur) : 0;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, value);
        Set(state_.blur, value, nested);
        return;
      }
      case Kind::kBe: {
        const double value = hasArg ? Clamped(ReadNumber(arg), 0, kMaxBe) : 0;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, value);
        Set(state_.be, value, nested);
        return;
      }
      case Kind::kScale: {
        const double styled = tag.axis == kX ? style_.ScaleX : style_.ScaleY;
        const double value = hasArg ? Clamped(ReadNumber(arg) / 100, 0, kMaxScale) : styled;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, value * 100);
        Set(tag.axis == kX ? state_.scaleX : state_.scaleY, value, nested);
        return;
      }
      case Kind::kScaleReset:
        Begin(out, tag);
        state_.scaleX = style_.ScaleX;
        state_.scaleY = style_.ScaleY;
        return;
      case Kind::kSpacing:
        Begin(out, tag);
        if (hasArg) AppendNumber(out, Clamped(ReadNumber(arg), -limits_.fontSize, limits_.fontSize));
        return;
      case Kind::kFontSize: {
        Begin(out, tag);
        if (!hasArg) {
          state_.fontSize = style_.FontSize;
          return;
        }
        // A relative size ("+5" grows by half) is written as the size it makes.
        const bool relative = arg.front() == '+' || arg.front() == '-';
        const double read = ReadNumber(arg);
        double size = relative ? state_.fontSize * (1 + read / 10) : read;
        if (!(size > 0)) {
          AppendNumber(out, 0);  // libass takes the style's size
          Set(state_.fontSize, style_.FontSize, nested);
          return;
        }
        size = std::min(size, limits_.fontSize);
        AppendNumber(out, size);
        Set(state_.fontSize, size, nested);
        return;
      }
      case Kind::kAngle:
        Begin(out, tag);
        if (hasArg) AppendNumber(out, std::fmod(Clamped(ReadNumber(arg), -1e9, 1e9), 360.0));
        return;
      case Kind::kHex:
        Begin(out, tag);
        out += HexArgument(arg);
        return;
      case Kind::kInteger:
        if (nested) return;
        Begin(out, tag);
        if (hasArg) AppendInteger(out, ReadInteger(arg));
        return;
      case Kind::kKaraoke:
        if (nested) return;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, Clamped(ReadNumber(arg), -kMaxDuration, kMaxDuration));
        return;
      case Kind::kFont:
        if (!nested) WriteFont(tag, arg, out);
        return;
      case Kind::kStyle:
        if (!nested) WriteStyle(tag, arg, out);
        return;
      case Kind::kDrawing: {
        if (nested) return;
        const int scale = std::clamp<int32_t>(ReadInteger(arg), 0, kMaxDrawingScale);
        Begin(out, tag);
        AppendInteger(out, scale);
        state_.drawing = scale;
        return;
      }
      case Kind::kBaseline:
        if (nested) return;
        Begin(out, tag);
        if (hasArg) AppendNumber(out, Clamped(ReadNumber(arg), -limits_.reachY, limits_.reachY));
        return;
      case Kind::kPoint:
        if (nested || lexed.args.size() != 2) return;
        Begin(out, tag);
        out += '(';
        AppendPoint(out, lexed.args[0], lexed.args[1]);
        out += ')';
        return;
      case Kind::kMove:
        if (nested || (lexed.args.size() != 4 && lexed.args.size() != 6)) return;
        Begin(out, tag);
        out += '(';
        AppendPoint(out, lexed.args[0], lexed.args[1]);
        out += ',';
        AppendPoint(out, lexed.args[2], lexed.args[3]);
        for (size_t i = 4; i < lexed.args.size(); ++i) {
          out += ',';
          AppendInteger(out, ReadInteger(lexed.args[i]));
        }
        out += ')';
        return;
      case Kind::kFade: {
        if (nested || (lexed.args.size() != 2 && lexed.args.size() != 7)) return;
        out += lexed.args.size() == 2 ? "\\fad(" : "\\fade(";
        for (size_t i = 0; i < lexed.args.size(); ++i) {
          if (i) out += ',';
          AppendInteger(out, ReadInteger(lexed.args[i]));
        }
        out += ')';
        return;
      }
      case Kind::kClip: WriteClip(tag, lexed, nested, out); return;
      case Kind::kTransform:
        if (!nested) WriteTransform(lexed, out);
        return;
    }
  }

  void AppendPoint(std::string& out, std::string_view x, std::string_view y) {
    AppendNumber(out, Clamped(ReadNumber(x), -limits_.reachX, limits_.playResX + limits_.reachX));
    out += ',';
    AppendNumber(out, Clamped(ReadNumber(y), -limits_.reachY, limits_.playResY + limits_.reachY));
  }

  void WriteFont(const TagName& tag, std::string_view arg, std::string& out) {
    const std::string name = PlainName(arg);
    std::string_view family = name;
    while (!family.empty() && IsBlank(family.front())) family.remove_prefix(1);
    // A family beyond the render's few is not looked up: the text keeps the font it has.
    if (!family.empty() && name != "0") {
      auto& fonts = budget_.fonts;
      if (std::find(fonts.begin(), fonts.end(), family) == fonts.end()) {
        if (budget_.fontsLeft == 0) return;
        --budget_.fontsLeft;
        fonts.emplace_back(family);
      }
    }
    Begin(out, tag);
    out += name;
  }

  void WriteStyle(const TagName& tag, std::string_view arg, std::string& out) {
    const std::string name = PlainName(arg);
    Begin(out, tag);
    out += name;
    // The named style's sizes, as libass finds it (the last of that name), or the event's own.
    const ASS_Style* style = &style_;
    for (int i = track_.n_styles - 1; i >= 0 && !name.empty(); --i) {
      if (track_.styles[i].Name && name == track_.styles[i].Name) {
        style = &track_.styles[i];
        break;
      }
    }
    state_ = StateOf(*style, state_.drawing);
  }

  void WriteClip(const TagName& tag, const Lexed& lexed, bool nested, std::string& written) {
    const auto& args = lexed.args;
    if (args.size() == 4) {
      // In a transform the last rectangle goes last (see WriteTransform).
      if (nested) nestedClip_.clear();
      std::string& out = nested ? nestedClip_ : written;
      Begin(out, tag);
      out += '(';
      for (size_t i = 0; i < 4; ++i) {
        if (i) out += ',';
        const bool x = i % 2 == 0;
        const double reach = x ? limits_.reachX : limits_.reachY;
        AppendInteger(
            out, int64_t(Clamped(ReadInteger(args[i]), -reach, (x ? limits_.playResX : limits_.playResY) + reach)));
      }
      out += ')';
      return;
    }
    if (nested || (args.size() != 1 && args.size() != 2)) return;
    std::string& out = written;
    const int scale = args.size() == 2 ? std::clamp<int32_t>(ReadInteger(args[0]), 0, kMaxDrawingScale) : 1;
    const Drawing drawing = RewriteDrawing(args.back(), DrawingReach(limits_, scale));
    if (drawing.points == 0 || drawing.points > budget_.glyphs) return;
    budget_.glyphs -= drawing.points;
    Begin(out, tag);
    out += '(';
    if (args.size() == 2) {
      AppendInteger(out, scale);
      out += ',';
    }
    out += drawing.commands;
    out += ')';
  }

  // \t([t1, t2,] [acceleration,] tags): its tags written as within a block, those a transform can
  // change only; the acceleration held at 0 or more, where a negative one would carry each size far
  // past its target.
  void WriteTransform(const Lexed& lexed, std::string& out) {
    const auto& args = lexed.args;
    if (!lexed.backslashArg || args.empty() || args.size() > 4) return;
    const size_t count = args.size() - 1;
    std::string tags;
    nestedClip_.clear();
    WriteTags(args[count], true, tags);
    // A rectangle's closing parenthesis ends the transform's tags as libass reads them: it goes last.
    tags += nestedClip_;
    if (tags.empty()) return;
    out += "\\t(";
    if (count >= 2) {
      AppendInteger(out, ReadInteger(args[0]));
      out += ',';
      AppendInteger(out, ReadInteger(args[1]));
      out += ',';
    }
    if (count == 1 || count == 3) {
      AppendNumber(out, Clamped(ReadNumber(args[count - 1]), 0, kMaxAcceleration));
      out += ',';
    }
    out += tags;
    out += ')';
  }

  const ASS_Track& track_;
  const ASS_Style& style_;
  const AssLimits& limits_;
  AssBudget& budget_;
  InkState state_;
  std::string nestedClip_;
};

int Ceil(double value) { return int(std::min(std::ceil(value), double(std::numeric_limits<int>::max()))); }

char* Duplicate(const std::string& text) {
  // libass frees its strings with free().
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

AssLimits BoundAssTrackHeader(ASS_Track& track, int width, int height) {
  // A missing play resolution as libass derives it, then raised to at least the picture's over 16.
  if (track.PlayResX <= 0 && track.PlayResY <= 0) {
    track.PlayResX = 384;
    track.PlayResY = 288;
  }
  if (track.PlayResY <= 0) track.PlayResY = track.PlayResX == 1280 ? 1024 : std::max(1, track.PlayResX * 3 / 4);
  if (track.PlayResX <= 0) track.PlayResX = track.PlayResY == 1024 ? 1280 : std::max(1, track.PlayResY * 4 / 3);
  track.PlayResX = std::max(track.PlayResX, Ceil(width / kMaxUpscale));
  track.PlayResY = std::max(track.PlayResY, Ceil(height / kMaxUpscale));

  // The layout resolution, when the script gives one, between a sixteenth and four times the picture
  // and of a shape within four times the picture's.
  double layoutY = height;
  if (track.LayoutResX > 0 && track.LayoutResY > 0) {
    double x = Clamped(track.LayoutResX, std::ceil(width / kMaxUpscale), double(width) * kMaxLayoutDownscale);
    double y = Clamped(track.LayoutResY, std::ceil(height / kMaxUpscale), double(height) * kMaxLayoutDownscale);
    const double shape = (x / y) / (double(width) / height);
    if (shape > kMaxLayoutAspect) y = std::ceil(x * height / (double(width) * kMaxLayoutAspect));
    if (shape < 1 / kMaxLayoutAspect) x = std::ceil(y * width / (double(height) * kMaxLayoutAspect));
    track.LayoutResX = int(x);
    track.LayoutResY = int(y);
    layoutY = y;
  }

  AssLimits limits;
  limits.playResX = track.PlayResX;
  limits.playResY = track.PlayResY;
  limits.fontSize = track.PlayResY;
  const double borderHeight = track.ScaledBorderAndShadow ? double(track.PlayResY) : layoutY;
  limits.border = borderHeight * kBorderPart;
  limits.blur = layoutY * kBorderPart;
  limits.reachX = kReach * track.PlayResX;
  limits.reachY = kReach * track.PlayResY;
  limits.drawingReach = kReach * std::max(track.PlayResX, track.PlayResY);
  limits.pixelsX = double(width) / track.PlayResX;
  limits.pixelsY = double(height) / track.PlayResY;
  limits.borderPixels = height / borderHeight;
  limits.blurPixels = height / layoutY;

  // The styles' sizes, as the tags' are; families beyond the render's few take the first style's.
  std::vector<std::string> families;
  for (int i = 0; i < track.n_styles; ++i) {
    ASS_Style& style = track.styles[i];
    style.FontSize = Clamped(style.FontSize, -limits.fontSize, limits.fontSize);
    style.Spacing = Clamped(style.Spacing, -limits.fontSize, limits.fontSize);
    style.Outline = Clamped(style.Outline, 0, limits.border);
    style.Shadow = Clamped(style.Shadow, -limits.border, limits.border);
    style.Blur = Clamped(style.Blur, 0, limits.blur);
    style.ScaleX = Clamped(style.ScaleX, 0, kMaxScale);
    style.ScaleY = Clamped(style.ScaleY, 0, kMaxScale);
    if (!style.FontName) continue;
    if (std::find(families.begin(), families.end(), style.FontName) != families.end()) continue;
    if (families.size() < kMaxAssFonts || i == 0) {
      families.emplace_back(style.FontName);
    } else if (char* first = Duplicate(families.front())) {
      std::free(style.FontName);
      style.FontName = first;
    }
  }
  return limits;
}

AssBudget AssBudgetFor(int width, int height) {
  AssBudget budget;
  budget.ink = kInkPictures * double(width) * double(height);
  budget.glyphs = kMaxGlyphs;
  budget.tags = kMaxTags;
  budget.fontsLeft = kMaxAssFonts;
  return budget;
}

std::string BoundAssText(std::string_view text, const ASS_Track& track, const ASS_Style& style, const AssLimits& limits,
                         AssBudget& budget) {
  if (budget.spent) return std::string();
  return EventWriter(track, style, limits, budget).Write(text);
}

AssBudget BoundAssTrack(ASS_Track& track, int width, int height) {
  const AssLimits limits = BoundAssTrackHeader(track, width, height);
  AssBudget budget = AssBudgetFor(width, height);
  for (int i = 0; i < track.n_styles; ++i) {
    const char* family = track.styles[i].FontName;
    if (family && std::find(budget.fonts.begin(), budget.fonts.end(), family) == budget.fonts.end())
      budget.fonts.emplace_back(family);
  }
  for (int i = 0; i < track.n_events; ++i) {
    ASS_Event& event = track.events[i];
    if (!event.Text) continue;
    // Without styles libass draws with its own default: sizes of 18 at full scale.
    ASS_Style fallback{};
    fallback.FontSize = 18;
    fallback.ScaleX = fallback.ScaleY = 1;
    const bool styled = event.Style >= 0 && event.Style < track.n_styles;
    const ASS_Style& style = styled ? track.styles[event.Style] : track.n_styles > 0 ? track.styles[0] : fallback;
    const std::string bounded = BoundAssText(event.Text, track, style, limits, budget);
    if (bounded == event.Text) continue;
    if (char* copy = Duplicate(bounded)) {
      std::free(event.Text);
      event.Text = copy;
    } else {
      event.Text[0] = '\0';
    }
  }
  return budget;
}

}  // namespace Quillmarsh::Mox::Av
