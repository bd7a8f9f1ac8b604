/*
 * Turns TTML text into cues and regions in one pass of expat. ReadTtmlFile loads the bytes and
 * ReadTtml runs a Reader, whose handlers keep a stack of open elements. A new frame starts as a
 * copy of its parent, so times, region, white-space mode and skipping pass down without later
 * lookups. The root's timing parameters are read before any time is parsed. Text gathers while a p
 * is open, and closing the p makes the cue. The first failure stops the parser, and the caller
 * gets an empty document with the reason in error.
 */
#include "mox/subtitle/TtmlReader.h"

// Debian builds expat with DTD support; the header declares its amplification limits only then.
#define XML_DTD 1
#include <expat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace Quillmarsh::Mox::Av {

namespace {

constexpr char kTtmlNs[] = "http://www.w3.org/ns/ttml";
constexpr const char* kLegacyNs[] = {"http://www.w3.org/2006/10/ttaf1", "http://www.w3.org/2006/04/ttaf1"};
constexpr char kXmlNs[] = "http://www.w3.org/XML/1998/namespace";
// Given to expat as its namespace separator and searched for by SplitName, so both must use this
// one constant.
constexpr char kSeparator = '|';
// Infinity lets std::min clip an open end against a parent's end without a special case; End
// writes it to the cue as -1.
constexpr double kForever = std::numeric_limits<double>::infinity();
// A document may expand entities (the five predefined ones only, entity declarations are refused)
// to no more than this many times its own size.
constexpr float kMaxAmplification = 10.0f;

struct ParserDeleter {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// kOther also covers elements of foreign namespaces, even when their local name is one of these.
enum class Kind { kOther, kTt, kHead, kLayout, kRegion, kBody, kDiv, kP, kSpan, kBr, kMetadata };

// State of one open element, already resolved: begin and end are seconds from the start of the
// document, not from the parent.
struct Frame {
  Kind kind = Kind::kOther;
  double begin = 0;
  double end = kForever;
  std::string region;
  bool preserve = false;  // xml:space="preserve"
  bool ignored = false;   // inside metadata or head: text is not caption text
};

// Splits an expanded name "uri|local" (no separator: no namespace).
void SplitName(const char* name, std::string& uri, std::string& local) {
  const char* bar = std::strchr(name, kSeparator);
  if (!bar) {
    uri.clear();
    local = name;
    return;
  }
  uri.assign(name, size_t(bar - name));
  local = bar + 1;
}

bool IsTtmlNs(const std::string& uri, bool& legacy) {
  if (uri == kTtmlNs) {
    legacy = false;
    return true;
  }
  for (const char* ns : kLegacyNs)
    if (uri == ns) {
      legacy = true;
      return true;
    }
  return false;
}

// A namespace of the TTML family for parameters and styles ("...#parameter", "...#styling").
bool IsTtmlSubNs(const std::string& uri, const char* suffix) {
  // The part before '#' must itself be a TTML namespace, current or legacy, so the same suffix
  // under another URI does not match.
  const size_t hash = uri.find('#');
  if (hash == std::string::npos || uri.compare(hash + 1, std::string::npos, suffix) != 0) return false;
  bool legacy = false;
  return IsTtmlNs(uri.substr(0, hash), legacy);
}

// Accepts a finite number of zero or more that runs to the end of the string, so "12x", "-1" and
// "inf" fail. value may be written even when the result is false.
bool ParseNumber(const std::string& s, double& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  value = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value) && value >= 0;
}

// "x% y%" into two percentages.
bool ParsePercentPair(const char* text, double& a, double& b) {
  char pa = 0, pb = 0;
  return std::sscanf(text, " %lf%c %lf%c", &a, &pa, &b, &pb) == 4 && pa == '%' && pb == '%';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whitespace collapsed as xml:space="default" asks: runs become one space, none at a line's ends.
std::string CollapseLines(const std::string& raw) {
  // With br as '\n', "  a  b \n\n c " becomes "a b\n\nc": inner blank lines stay, while breaks at
  // either end of the text go.
  std::string out;
  std::string line;
  const auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    line.clear();
  };
  for (char c : raw) {
    if (c == '\n') {  // only br puts a newline here
      endLine();
      out += '\n';
    } else if (IsSpace(c) || c == '\v') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  endLine();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  size_t first = 0;
  while (first < out.size() && out[first] == '\n') ++first;
  return out.substr(first);
}

// Serves one Parse only: the status, stack and text are not reset, and parser_ points to a parser
// that is freed when Parse returns.
class Reader {
 public:
  Reader(TtmlDocument& document, std::string& error) : document_(document), error_(error) {}

  Status Parse(const char* data, size_t size) {
    if (size > kMaxTtmlBytes) return Fail(kErrDecoder, "the document is larger than 32 MiB");
    // No encoding is forced, so expat takes it from the document; the handlers receive UTF-8
    // either way.
    ParserPtr parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser) return Fail(kErrOutOfMemory, "no memory for the XML parser");
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser_, kMaxAmplification);
    // The ratio limit starts to count only past 1 MiB of processed data, so it does not touch
    // small documents.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser_, 1 << 20);
    XML_SetEntityDeclHandler(parser_, &Reader::OnEntityDecl);
    XML_SetExternalEntityRefHandler(parser_, &Reader::OnExternalEntity);
    XML_SetSkippedEntityHandler(parser_, &Reader::OnSkippedEntity);
    XML_SetElementHandler(parser_, &Reader::OnStart, &Reader::OnEnd);
    XML_SetCharacterDataHandler(parser_, &Reader::OnText);
    // The size check above keeps the cast to int in range. The whole document goes in as one final
    // buffer.
    const XML_Status status = XML_Parse(parser_, data, int(size), XML_TRUE);
    // Must come before expat's own status: a handler that stops the parser makes XML_Parse report
    // a mere abort, which would hide the real reason.
    if (status_ != kOK) return status_;
    if (status != XML_STATUS_OK) {
      const XML_Error code = XML_GetErrorCode(parser_);
      return Fail(kErrDecoder, std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                                   ": " + XML_ErrorString(code));
    }
    if (!sawRoot_) return Fail(kErrUnsupported, "the document is not TTML");
    return kOK;
  }

 private:
  // Keeps the first status and reason; later calls change neither and return the first status.
  // Expat may still deliver a few callbacks after the stop, which is why the element and text
  // handlers check status_ first.
  Status Fail(Status status, std::string why) {
    if (status_ == kOK) {
      status_ = status;
      error_ = std::move(why);
    }
    if (parser_) XML_StopParser(parser_, XML_FALSE);
    return status_;
  }

  static Reader& Of(void* data) { return *static_cast<Reader*>(data); }

  static void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                   const XML_Char*, const XML_Char*, const XML_Char*) {
    Of(data).Fail(kErrDecoder, "entity declarations are not accepted");
  }
  static int XMLCALL OnExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                      const XML_Char*) {
    // This callback is handed the parser instead of the user data, so the Reader has to be fetched
    // from it.
    Of(XML_GetUserData(parser)).Fail(kErrDecoder, "external entities are not accepted");
    return XML_STATUS_ERROR;
  }
  // When a DTD is named but not loaded, expat reports an unknown entity here instead of as a
  // syntax error. Failing keeps its text from vanishing silently from a cue.
  static void XMLCALL OnSkippedEntity(void* data, const XML_Char*, int) {
    Of(data).Fail(kErrDecoder, "undeclared entities are not accepted");
  }
  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Of(data).Start(name, attributes);
  }
  static void XMLCALL OnEnd(void* data, const XML_Char*) { Of(data).End(); }
  static void XMLCALL OnText(void* data, const XML_Char* text, int length) { Of(data).Text(text, size_t(length)); }

  // Reads the timing parameters of the root.
  void ReadParameters(const XML_Char** attributes) {
    double rate = 0, multiplier = 1, sub = 1, tick = 0;
    bool haveRate = false;
    // Expat passes names and values in alternation, ended by a null. A value that does not parse
    // is passed over and the default stays.
    for (int i = 0; attributes[i]; i += 2) {
      std::string uri, local;
      SplitName(attributes[i], uri, local);
      if (!IsTtmlSubNs(uri, "parameter")) continue;
      const std::string value = attributes[i + 1];
      double v = 0;
      if (local == "frameRate" && ParseNumber(value, v) && v > 0) {
        rate = v;
        haveRate = true;
      } else if (local == "subFrameRate" && ParseNumber(value, v) && v > 0) {
        sub = v;
      } else if (local == "tickRate" && ParseNumber(value, v) && v > 0) {
        tick = v;
      } else if (local == "frameRateMultiplier") {
        double n = 0, d = 0;
        if (std::sscanf(value.c_str(), " %lf %lf", &n, &d) == 2 && n > 0 && d > 0) multiplier = n / d;
      }
    }
    // frameRate 24 with multiplier "1000 1001" gives about 23.976 frames per second. Without a
    // tickRate, ticks follow the plain rate times the sub-frame rate (24 here), or 1 per second if
    // no frameRate was given either.
    timing_.frameRate = (haveRate ? rate : 30) * multiplier;
    timing_.subFrameRate = sub;
    timing_.tickRate = tick > 0 ? tick : haveRate ? rate * sub : 1;
  }

  void Start(const XML_Char* name, const XML_Char** attributes) {
    if (status_ != kOK) return;
    // Checked before the push, so kMaxTtmlDepth elements may be open at once and one more fails.
    if (int(stack_.size()) >= kMaxTtmlDepth) {
      Fail(kErrDecoder, "the document nests too deeply");
      return;
    }
    std::string uri, local;
    SplitName(name, uri, local);
    bool legacy = false;
    const bool ttml = IsTtmlNs(uri, legacy);
    if (stack_.empty()) {
      if (!ttml || local != "tt") {
        Fail(kErrUnsupported, "the document is not TTML");
        return;
      }
      // The parameters have to be read here, since the attribute loop below already parses times
      // with timing_, the root's own included.
      sawRoot_ = true;
      document_.legacyNamespace = legacy;
      ReadParameters(attributes);
    }
    Frame frame;
    // The copy is what hands down inherited values; only the kind must be set afresh.
    if (!stack_.empty()) frame = stack_.back();
    frame.kind = Kind::kOther;
    if (ttml) {
      static const std::pair<const char*, Kind> kinds[] = {
          {"tt", Kind::kTt},     {"head", Kind::kHead},        {"layout", Kind::kLayout}, {"region", Kind::kRegion},
          {"body", Kind::kBody}, {"div", Kind::kDiv},          {"p", Kind::kP},           {"span", Kind::kSpan},
          {"br", Kind::kBr},     {"metadata", Kind::kMetadata}};
      for (const auto& [n, k] : kinds)
        if (local == n) frame.kind = k;
    }
    // Set but never cleared further down, so everything inside such an element is skipped too,
    // even a p.
    if (frame.kind == Kind::kHead || frame.kind == Kind::kMetadata || frame.kind == Kind::kOther) frame.ignored = true;

    // Points into stack_, so it holds only until the push at the end of this method.
    const Frame* parent = stack_.empty() ? nullptr : &stack_.back();
    const double parentBegin = parent ? parent->begin : 0;
    const double parentEnd = parent ? parent->end : kForever;
    // -1 means not given. A time that does not parse leaves it so, as if the attribute were
    // absent.
    double begin = 0, end = -1, dur = -1;
    bool timed = false;
    TtmlRegion region;
    for (int i = 0; attributes[i]; i += 2) {
      std::string aUri, aLocal;
      SplitName(attributes[i], aUri, aLocal);
      const std::string value = attributes[i + 1];
      // Attributes without a prefix belong to no namespace, so plain TTML attributes arrive with
      // an empty URI.
      if (aUri.empty()) {
        double t = 0;
        if (aLocal == "begin" && ParseTtmlTime(value, timing_, t))
          begin = t, timed = true;
        else if (aLocal == "end" && ParseTtmlTime(value, timing_, t))
          end = t, timed = true;
        else if (aLocal == "dur" && ParseTtmlTime(value, timing_, t))
          dur = t, timed = true;
        else if (aLocal == "region")
          frame.region = value;
      } else if (aUri == kXmlNs) {
        if (aLocal == "space")
          frame.preserve = value == "preserve";
        else if (aLocal == "id")
          region.id = value;
      } else if (IsTtmlSubNs(aUri, "styling") && frame.kind == Kind::kRegion) {
        if (aLocal == "origin")
          ParsePercentPair(value.c_str(), region.originX, region.originY);
        else if (aLocal == "extent")
          ParsePercentPair(value.c_str(), region.width, region.height);
        else if (aLocal == "displayAlign")
          region.displayAlign = value;
        else if (aLocal == "textAlign")
          region.textAlign = value;
      }
    }
    // An element without times keeps the interval copied from its parent.
    if (timed && frame.kind != Kind::kRegion) {
      // Times of a child count from its parent's begin (parallel time containers).
      frame.begin = parentBegin + begin;
      // In a div from 10 s to 60 s, a p with begin 2s and dur 3s runs from 12 to 15, and one with
      // end 100s is cut from 110 to 60.
      frame.end = end >= 0 ? parentBegin + end : dur >= 0 ? frame.begin + dur : parentEnd;
      frame.end = std::min(frame.end, parentEnd);
    }
    // Only a region that has an xml:id and sits directly in layout is kept. Past the cap further
    // regions are dropped without failing the document, unlike cues.
    if (frame.kind == Kind::kRegion && !region.id.empty() && stack_.size() >= 2 &&
        stack_.back().kind == Kind::kLayout && document_.regions.size() < kMaxTtmlCues)
      document_.regions.push_back(std::move(region));
    if (frame.kind == Kind::kP && !frame.ignored) text_.clear();
    if (frame.kind == Kind::kBr && !frame.ignored && InParagraph()) text_ += '\n';
    stack_.push_back(std::move(frame));
  }

  // Walks all open elements, because text may sit in spans nested at some depth under the p.
  bool InParagraph() const {
    for (const Frame& f : stack_)
      if (f.kind == Kind::kP) return true;
    return false;
  }

  // Popping the frame ends whatever the element set for its children. Only a p outside ignored
  // parts yields a cue; a span or br has already added its text to text_.
  void End() {
    if (status_ != kOK || stack_.empty()) return;
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.kind != Kind::kP || frame.ignored) return;
    TtmlCue cue;
    cue.text = frame.preserve ? text_ : CollapseLines(text_);
    text_.clear();
    if (cue.text.empty()) return;
    cue.begin = frame.begin;
    cue.end = std::isinf(frame.end) ? -1 : frame.end;
    // Drops a p that lies wholly outside its parent: begin 70 with an end cut to 60 has nothing to
    // show.
    if (cue.end >= 0 && cue.end <= cue.begin) return;
    cue.region = frame.region;
    if (document_.cues.size() >= kMaxTtmlCues) {
      Fail(kErrDecoder, "the document has more cues than the reader accepts");
      return;
    }
    document_.cues.push_back(std::move(cue));
  }

  // Expat may split one run of text over several calls, so the text is appended and the limit is
  // checked against the sum. The limit counts bytes before white space is collapsed.
  void Text(const char* text, size_t length) {
    if (status_ != kOK || stack_.empty() || stack_.back().ignored || !InParagraph()) return;
    if (text_.size() + length > kMaxTtmlCueText) {
      Fail(kErrDecoder, "a cue's text is longer than the reader accepts");
      return;
    }
    // Source line breaks are white space; only br breaks lines.
    for (size_t i = 0; i < length; ++i) text_ += text[i] == '\n' ? ' ' : text[i];
  }

  TtmlDocument& document_;
  std::string& error_;
  // Borrowed from the ParserPtr in Parse, which owns it.
  XML_Parser parser_ = nullptr;
  Status status_ = kOK;
  bool sawRoot_ = false;
  TtmlTiming timing_;
  // Open elements, the root first; empty before the root and after it closes.
  std::vector<Frame> stack_;
  std::string text_;  // text of the open p
};

}  // namespace

// Searches in document order, so the first of several equal ids wins; null when there is none. The
// pointer goes stale when regions changes or the document is destroyed.
const TtmlRegion* TtmlDocument::FindRegion(const std::string& id) const {
  for (const TtmlRegion& r : regions)
    if (r.id == id) return &r;
  return nullptr;
}

bool ParseTtmlTime(const std::string& text, const TtmlTiming& timing, double& seconds) {
  std::string s = text;
  while (!s.empty() && IsSpace(s.front())) s.erase(s.begin());
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
  if (s.empty()) return false;
  if (s.find(':') != std::string::npos) {
    unsigned h = 0, m = 0;
    double sec = 0, frames = 0, sub = 0;
    int used = 0;
    // %n is not counted in sscanf's result; used stays 0 when the second colon is missing, which
    // rules out "10:20".
    if (std::sscanf(s.c_str(), "%u:%2u:%n", &h, &m, &used) != 2 || used == 0) return false;
    const std::string rest = s.substr(size_t(used));
    // hh:mm:ss[.fraction] or hh:mm:ss:frames[.subframes]
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) {
      if (!ParseNumber(rest, sec)) return false;
    } else {
      const std::string secText = rest.substr(0, colon);
      std::string frameText = rest.substr(colon + 1);
      if (secText.find('.') != std::string::npos || !ParseNumber(secText, sec)) return false;
      const size_t dot = frameText.find('.');
      if (dot != std::string::npos) {
        if (!ParseNumber(frameText.substr(dot + 1), sub)) return false;
        frameText.resize(dot);
      }
      if (!ParseNumber(frameText, frames)) return false;
    }
    if (m >= 60 || sec >= 61) return false;
    // At 30 frames per second "00:01:02:15" gives 62 + 15/30 = 62.5. With 2 sub-frames at 25,
    // "00:00:01:10.1" gives 1 + 10.5/25 = 1.42.
    seconds = h * 3600.0 + m * 60.0 + sec + (frames + sub / timing.subFrameRate) / timing.frameRate;
    return std::isfinite(seconds);
  }
  // Only digits and dots count as the number, so a sign or exponent makes the text fail. The rest
  // must equal a metric in full, which tells "5m" from "5ms"; a bare "12" has none and is refused.
  size_t unit = 0;
  while (unit < s.size() && (std::isdigit(static_cast<unsigned char>(s[unit])) || s[unit] == '.')) ++unit;
  double value = 0;
  if (!ParseNumber(s.substr(0, unit), value)) return false;
  const std::string metric = s.substr(unit);
  if (metric == "h")
    seconds = value * 3600;
  else if (metric == "m")
    seconds = value * 60;
  else if (metric == "s")
    seconds = value;
  else if (metric == "ms")
    seconds = value / 1000;
  else if (metric == "f")
    seconds = value / timing.frameRate;
  else if (metric == "t")
    seconds = value / timing.tickRate;
  else
    return false;
  return std::isfinite(seconds);
}

Status ReadTtml(const char* data, size_t size, TtmlDocument& document, std::string& error) {
  document = TtmlDocument{};
  error.clear();
  Reader reader(document, error);
  const Status status = reader.Parse(data, size);
  // Cues read before the failure are thrown away, so a caller never sees half a document.
  if (status != kOK) document = TtmlDocument{};
  return status;
}

Status ReadTtmlFile(const char* path, TtmlDocument& document, std::string& error) {
  document = TtmlDocument{};
  // A null path takes the same way out as a file that does not open; unique_ptr does not call
  // fclose on null.
  std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
  if (!file) {
    error = "the file cannot be opened";
    return kErrIO;
  }
  std::string data;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Checked before each append, so no more than kMaxTtmlBytes are ever held, whatever the file's
    // size.
    if (data.size() + n > kMaxTtmlBytes) {
      error = "the document is larger than 32 MiB";
      return kErrDecoder;
    }
    data.append(buffer, n);
  }
  // fread returns 0 both at the end and on an error; without this test a file cut short by a read
  // error would be parsed as if complete.
  if (std::ferror(file.get())) {
    error = "the file cannot be read";
    return kErrIO;
  }
  return ReadTtml(data.data(), data.size(), document, error);
}

}  // namespace Quillmarsh::Mox::Av
