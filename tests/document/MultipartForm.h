#pragma once
// A multipart/form-data reader that keeps to RFC 2046 and RFC 7578, as a strict server would: the
// delimiter is "--" and the boundary that the Content-Type declares, found at the start of the body
// or after a CR LF; each delimiter line ends in optional spaces or tabs and a CR LF, the last one
// carries "--". Each part's Content-Disposition must be form-data with a name.

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::test {

using FormFields = std::vector<std::pair<std::string, std::string>>;

inline std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

inline std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the parameter in a header value such as `form-data; name="x"`; unquoted when quoted.
inline std::optional<std::string> HeaderParameter(const std::string& value, const std::string& name) {
  size_t at = value.find(';');
  while (at != std::string::npos) {
    const size_t next = value.find(';', at + 1);
    const std::string item =
        Trimmed(value.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    const size_t equals = item.find('=');
    if (equals != std::string::npos && LowerAscii(Trimmed(item.substr(0, equals))) == name) {
      std::string text = Trimmed(item.substr(equals + 1));
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
      return text;
    }
    at = next;
  }
  return std::nullopt;
}

// The fields in order, or nothing when the body is not a well-formed form of that content type.
inline std::optional<FormFields> ParseMultipartForm(const std::string& contentType, const std::string& body) {
  if (LowerAscii(Trimmed(contentType.substr(0, contentType.find(';')))) != "multipart/form-data") return std::nullopt;
  const auto boundary = HeaderParameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  const std::string dash = "--" + *boundary;
  const std::string delimiter = "\r\n" + dash;

  // After a delimiter: "--" closes the body; otherwise padding and a CR LF open the next part.
  auto afterDelimiter = [&](size_t at, bool& closed) -> std::optional<size_t> {
    if (body.compare(at, 2, "--") == 0) {
      closed = true;
      return at + 2;
    }
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    return at + 2;
  };

  size_t at = body.compare(0, dash.size(), dash) == 0 ? 0 : body.find(delimiter);
  if (at == std::string::npos) return std::nullopt;
  at += at == 0 && body.compare(0, dash.size(), dash) == 0 ? dash.size() : delimiter.size();
  FormFields fields;
  bool closed = false;
  auto start = afterDelimiter(at, closed);
  while (start && !closed) {
    const size_t end = body.find(delimiter, *start);
    if (end == std::string::npos) return std::nullopt;
    const std::string part = body.substr(*start, end - *start);
    const size_t headersEnd = part.compare(0, 2, "\r\n") == 0 ? 0 : part.find("\r\n\r\n");
    if (headersEnd == std::string::npos) return std::nullopt;
    std::optional<std::string> name;
    for (size_t line = 0; line < headersEnd;) {
      const size_t lineEnd = std::min(part.find("\r\n", line), headersEnd);
      const std::string header = part.substr(line, lineEnd - line);
      const size_t colon = header.find(':');
      if (colon == std::string::npos) return std::nullopt;
      if (LowerAscii(Trimmed(header.substr(0, colon))) == "content-disposition") {
        const std::string value = Trimmed(header.substr(colon + 1));
        if (LowerAscii(Trimmed(value.substr(0, value.find(';')))) != "form-data") return std::nullopt;
        name = HeaderParameter(value, "name");
      }
      line = lineEnd + 2;
    }
    if (!name) return std::nullopt;
    fields.emplace_back(*name, part.substr(headersEnd == 0 ? 2 : headersEnd + 4));
    start = afterDelimiter(end + delimiter.size(), closed);
  }
  if (!start || !closed) return std::nullopt;
  return fields;
}

}  // namespace tavrel::test
