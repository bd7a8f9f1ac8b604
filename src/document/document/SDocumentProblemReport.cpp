// The problem report: the file's extension and format codes sent to the support service as a
// multipart form, and what its reply opens.

#include "document/document/SDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/application/DApp.h"
#include "app/http/DHttpSession.h"
#include "app/workspace/DWorkspace.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "core/values/FourCC.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "views/alert/DAlertXp.h"

#ifndef TAVREL_SUPPORT_HOSTS
#define TAVREL_SUPPORT_HOSTS "support.quillmarsh.com"
#endif

namespace {

constexpr const char* kCrLf = "\r\n";

std::vector<std::string> BuildSupportHosts() {
  std::vector<std::string> hosts;
  const std::string list = TAVREL_SUPPORT_HOSTS;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) hosts.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return hosts;
}

SDocument::ProblemReportSettings& CurrentSettings() {
  static SDocument::ProblemReportSettings settings = [] {
    SDocument::ProblemReportSettings built;
    built.redirectHosts = BuildSupportHosts();
    if (!built.redirectHosts.empty()) built.reportAddress = "https://" + built.redirectHosts.front() + "/tavrel";
    built.errorPageFolder = Zell::DPath::UserTemporaryFolder();
    return built;
  }();
  return settings;
}

// A value may hold any bytes but a line break: a CR LF followed by the delimiter would end its part.
std::string OnOneLine(std::string value) {
  std::replace(value.begin(), value.end(), '\r', ' ');
  std::replace(value.begin(), value.end(), '\n', ' ');
  return value;
}

// The extension as a type of file: a few letters and digits. A file named "Letter.to Anna" has no
// extension to report: what follows its dot is part of the name.
std::string ReportedExtension(const std::string& path) {
  constexpr size_t kLongestExtension = 16;
  const std::string extension = Zell::DPath::Extension(path);
  const bool plain =
      extension.size() <= kLongestExtension && std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
  return plain ? extension : std::string();
}

// The text with every occurrence of the part removed.
void Remove(std::string& text, const std::string& part) {
  if (part.empty()) return;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// The caller's text without the document's path, its folder or its name: whatever a message
// quotes of them stays on the machine. The longest first, so that a shorter one is not left from it.
std::string WithoutPath(std::string text, const std::string& path) {
  constexpr size_t kShortestName = 3;
  Remove(text, path);
  Remove(text, Zell::DPath::Folder(path) == "/" ? std::string() : Zell::DPath::Folder(path));
  Remove(text, Zell::DPath::Filename(path));
  const std::string stem = Zell::DPath::FilenameWithoutExtension(path);
  if (stem.size() >= kShortestName) Remove(text, stem);
  return text;
}

// Each code followed by ",", then the last character dropped when there is more than one.
template <typename Tracks>
std::string CodeList(const Tracks& tracks) {
  std::string text;
  for (const auto& track : tracks) {
    if (track) text += Zell::FourCCToString(static_cast<unsigned int>(track->format())) + ",";
  }
  if (text.size() > 1) text.pop_back();
  return text;
}

// An https address on one of the support hosts; anything else could send the user anywhere.
bool IsSupportAddress(const std::string& address, const std::vector<std::string>& hosts) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
  const std::string host = url.host(QUrl::FullyEncoded).toLower().toStdString();
  return !host.empty() && std::find_if(hosts.begin(), hosts.end(), [&](const std::string& allowed) {
                            return QString::fromStdString(allowed).toLower().toStdString() == host;
                          }) != hosts.end();
}

// Writes the page as a new file of mode 0600 in the folder, which must be a real folder of ours
// that nobody else may enter. An earlier file (or a link planted in its place) is removed first,
// never followed.
bool WriteErrorPage(const std::string& folder, const std::string& body, std::string& path) {
  std::string real = folder;
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  if (real.empty()) return false;
  const int directory = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return false;
  struct stat status {};
  bool written = fstat(directory, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
                 (status.st_mode & 077) == 0;
  if (!written) Zell::Log("Report Problem File: %s is not a private folder", real.c_str());
  if (written && unlinkat(directory, SDocument::kProblemReportErrorPage, 0) != 0 && errno != ENOENT) written = false;
  const int file = written ? openat(directory, SDocument::kProblemReportErrorPage,
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                           : -1;
  written = file >= 0;
  for (size_t done = 0; written && done < body.size();) {
    const ssize_t count = write(file, body.data() + done, body.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0)
      written = false;
    else
      done += static_cast<size_t>(count);
  }
  if (file >= 0 && close(file) != 0) written = false;
  close(directory);
  path = Zell::DPath::Combine(real, SDocument::kProblemReportErrorPage);
  return written;
}

// Where the value of the JSON key begins: past the quoted key, the colon and any white space around
// it; npos when the key is not there.
size_t AfterKey(const std::string& text, const std::string& key) {
  const auto blank = [&text](size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
  };
  const std::string quoted = '"' + key + '"';
  for (size_t found = text.find(quoted); found != std::string::npos; found = text.find(quoted, found + 1)) {
    const size_t colon = blank(found + quoted.size());
    if (colon < text.size() && text[colon] == ':') return blank(colon + 1);
  }
  return std::string::npos;
}

// Whatever became of the report, the user hears when it shows them nothing.
void TellUser(const char* message, const std::string& informative) {
  Zell::DAlertXp::ThrowErrorAlert(Zell::Localize("Error"), Zell::Localize(message), informative);
}

}  // namespace

SDocument::ProblemReportSettings SDocument::ProblemReportService() { return CurrentSettings(); }

SDocument::ProblemReportSettings SDocument::SetProblemReportService(ProblemReportSettings settings) {
  return std::exchange(CurrentSettings(), std::move(settings));
}

std::string SDocument::ProblemReportBody(const std::string& additionalInfo) const {
  auto asset = CurrentAsset();
  auto video = CurrentVideoTrack();
  std::vector<std::pair<const char*, std::string>> fields = {
      {"file_extension", ReportedExtension(path_())},
      {"video_codec", video ? Zell::FourCCToString(static_cast<unsigned int>(video->format())) : std::string()},
      {"audio_codecs", asset ? CodeList(asset->audioTracks()) : std::string()},
      {"subtitle_formats", asset ? CodeList(asset->subtitleTracks()) : std::string()},
  };
  const std::string text = WithoutPath(additionalInfo, path_());
  if (!text.empty()) fields.emplace_back("additional_info", text);
  std::string body;
  for (const auto& [name, value] : fields) {
    body += std::string(kCrLf) + kProblemReportBoundary + kCrLf;
    body += std::string("Content-Disposition: form-data; name=\"") + name + "\"" + kCrLf + kCrLf;
    body += OnOneLine(value);
  }
  body += std::string(kCrLf) + kProblemReportBoundary + "--" + kCrLf + kCrLf;
  return body;
}

void SDocument::ReportProblemFile(const std::string& additionalInfo) {
  auto session = Zell::DCreate<Zell::DHttpSession>();
  session->uri_ = ProblemReportService().reportAddress;
  session->method_ = Zell::DHttpSessionXp::kPost;
  // The body's lines are "--" and the boundary declared here: the declared boundary is the
  // delimiter without its two leading dashes.
  session->headers_ = {{"Content-Type", std::string("multipart/form-data; boundary=") + (kProblemReportBoundary + 2)}};
  const std::string body = ProblemReportBody(additionalInfo);
  session->body_ = body;
  Zell::Log("Report Problem File: Sent Request: %s", body.c_str());
  // The reply comes on the network thread and is handed to the UI thread; an answer after the
  // application has gone is dropped.
  session->StartRequest([](std::string reply, int status, std::string error) {
    Zell::DPerformOnMainThread([reply = std::move(reply), status, error = std::move(error)] {
      HandleReportProblemResponse(reply, status, error);
    });
  });
}

void SDocument::HandleReportProblemResponse(const std::string& body, int status, const std::string& /*error*/) {
  Zell::Log("Report Problem File: Received Code: %d Response: %s", status, body.c_str());
  if (const size_t success = AfterKey(body, "Success"); success != std::string::npos) {
    // "Success": false (or 0, or null) is the service's refusal.
    for (const char* refusal : {"false", "0", "null"}) {
      if (body.compare(success, std::strlen(refusal), refusal) == 0) {
        TellUser("The problem report could not be sent.", Zell::Localize("Please try again later."));
        return;
      }
    }
    // JSON may escape slashes: every backslash-slash becomes a slash, scanning forward.
    std::string text;
    text.reserve(body.size());
    for (size_t at = 0; at < body.size(); ++at) {
      const bool escaped = body[at] == '\\' && at + 1 < body.size() && body[at + 1] == '/';
      text += escaped ? '/' : body[at];
      if (escaped) ++at;
    }
    const size_t open = AfterKey(text, "Redirect");
    const size_t end = open < text.size() && text[open] == '"' ? text.find('"', open + 1) : std::string::npos;
    if (end == std::string::npos || end == open + 1) {
      Zell::Log("Report Problem File: Unable to extract response URL.");
      TellUser("The problem report was sent, but the support service named no page to show.", std::string());
      return;
    }
    const std::string address = text.substr(open + 1, end - open - 1);
    if (!IsSupportAddress(address, ProblemReportService().redirectHosts)) {
      Zell::Log("Report Problem File: refused to open %s: not an https address of the support service",
                address.c_str());
      TellUser("The problem report was sent, but the page it answered with is not the support service's.",
               Zell::Localize("The page was not opened."));
      return;
    }
    if (!Zell::DWorkspace::OpenRemoteUrl(address))
      TellUser("The problem report was sent, but its page could not be opened.", address);
    return;
  }
  if (body.find("<html>") != std::string::npos) {
    std::string path;
    if (!WriteErrorPage(ProblemReportService().errorPageFolder, body, path)) {
      Zell::Log("Report Problem File: failed to write the error page %s", path.c_str());
      TellUser("The support service's answer could not be saved to be shown.",
               Zell::Localize("The problem report may not have been received."));
      return;
    }
    if (!Zell::DWorkspace::OpenLocalFile(path)) TellUser("The support service's answer could not be opened.", path);
    return;
  }
  // No answer of the service's (no server, a time-out, a reply that is no page): the user hears of it.
  TellUser("The problem report could not be sent.", Zell::Localize("Please try again later."));
}
