#include "SSupportDocumentsController.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "SupportFolder.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/util/DPath.h"
#include "core/util/DTime.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "views/alert/DAlertXp.h"

namespace {

constexpr int kProgramStartMilliseconds = 5000;
constexpr int kProgramMilliseconds = 10000;
// No system file we read is anywhere near this; a stranger one is cut here.
constexpr std::streamsize kMostFileBytes = 4 << 20;
constexpr const char* kNotFound = "SOURCE NOT FOUND";

SSupportDocumentsController::Sources& Current() {
  static SSupportDocumentsController::Sources sources{"", &SSupportDocumentsController::RunProgram, ""};
  return sources;
}

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadSystemFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string text(static_cast<size_t>(kMostFileBytes), '\0');
  stream.read(text.data(), kMostFileBytes);
  if (stream.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(stream.gcount()));
  return text;
}

// The text of the report: its groups of sections, each with its frames, in the line ending given.
class ProfileReport {
 public:
  explicit ProfileReport(std::string end) : end_(std::move(end)) {}

  void Header(const std::string& dateAndTime) {
    text_ += "REPORT FOR:" + end_ + end_ + dateAndTime;
    Rule();
  }
  void GroupStart(const std::string& name) { text_ += name + " START" + end_ + std::string(64, '*') + end_ + end_; }
  void GroupEnd(const std::string& name) { text_ += name + " END" + end_ + std::string(62, '*') + end_ + end_ + end_; }
  // A section holding the text, or the not-found mark without one.
  void Section(const std::string& title, const std::optional<std::string>& body) {
    text_ += title + " SECTION" + end_ + std::string(24, '-') + end_;
    text_ += body ? *body : std::string(kNotFound) + end_;
    Rule();
  }
  const std::string& Text() const { return text_; }

 private:
  void Rule() { text_ += end_ + std::string(24, '-') + end_ + end_ + end_; }

  std::string end_;
  std::string text_;
};

}  // namespace

SSupportDocumentsController::Sources SSupportDocumentsController::SetSources(Sources sources) {
  if (!sources.run) sources.run = &RunProgram;
  return std::exchange(Current(), std::move(sources));
}

SSupportDocumentsController::Sources SSupportDocumentsController::CurrentSources() { return Current(); }

std::optional<std::string> SSupportDocumentsController::RunProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  QStringList rest;
  for (size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
  QProcess process;
  process.setProgram(QString::fromStdString(arguments.front()));
  process.setArguments(rest);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(kProgramStartMilliseconds)) return std::nullopt;
  if (!process.waitForFinished(kProgramMilliseconds)) {
    Zell::Log("%s took too long and was stopped", arguments.front().c_str());
    process.kill();
    process.waitForFinished(kProgramStartMilliseconds);
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return process.readAllStandardOutput().toStdString();
}

std::string SSupportDocumentsController::DateAndTimeString() {
  std::tm local{};
  char text[64];
  // The C library's ctime form, without its newline.
  if (!Zell::safe_localtime(local, Zell::DTime::SecondsSince1970()) ||
      std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) == 0) {
    Zell::Log("failed to convert time to string");
    return {};
  }
  return text;
}

std::string SSupportDocumentsController::StateFolder() {
  const char* configured = std::getenv("XDG_STATE_HOME");
  // Relative values are ignored, as the XDG base-directory rules say.
  if (configured != nullptr && configured[0] == '/') return configured;
  const std::string home = Zell::DPath::UserHomeFolder();
  return home.empty() ? std::string() : Zell::DPath::Combine(home, ".local/state");
}

void SSupportDocumentsController::CollectApplicationProfile() {
  SSupportDocumentsControllerXp::CollectApplicationProfile();
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !program.empty())
    applicationProfile_ = applicationProfile_() + "Path: " + program.string() + LineEnding();
}

std::string SSupportDocumentsController::SystemProfileText() const {
  const Sources sources = CurrentSources();
  auto file = [&sources](const char* path) { return ReadSystemFile(sources.root + path); };
  // One "key: value" line per file of the folder that can be read; none without any.
  auto keyedFiles = [&](const char* folder, std::initializer_list<const char*> keys) -> std::optional<std::string> {
    std::string text;
    for (const char* key : keys) {
      auto value = file((std::string(folder) + "/" + key).c_str());
      if (!value) continue;
      while (!value->empty() && (value->back() == '\n' || value->back() == '\r')) value->pop_back();
      text += std::string(key) + ": " + *value + LineEnding();
    }
    if (text.empty()) return std::nullopt;
    return text;
  };

  ProfileReport report(LineEnding());
  report.Header(DateAndTimeString());
  report.GroupStart("SYSTEM");
  report.Section("OPERATING SYSTEM", file("/etc/os-release"));
  report.Section("KERNEL", file("/proc/version"));
  report.Section("COMPUTER SYSTEM",
                 keyedFiles("/sys/class/dmi/id", {"sys_vendor", "product_name", "product_version", "board_vendor",
                                                  "board_name", "bios_vendor", "bios_version", "bios_date"}));
  report.GroupEnd("SYSTEM");
  report.GroupStart("HARDWARE");
  report.Section("CPU", file("/proc/cpuinfo"));
  report.Section("MEMORY", file("/proc/meminfo"));
  report.Section("PCI DEVICES", sources.run ? sources.run({"lspci", "-nn"}) : std::nullopt);
  report.GroupEnd("HARDWARE");
  return report.Text();
}

void SSupportDocumentsController::CollectSystemProfile() {
  collectingSystemProfile_ = true;
  systemProfile_ = SystemProfileText();
  collectingSystemProfile_ = false;
}

std::string SSupportDocumentsController::JournalText(const char* which) const {
  const Sources sources = CurrentSources();
  if (!sources.run) return {};
  const auto text = sources.run({"journalctl", which, "--lines=" + std::to_string(kLogEntries), "--reverse",
                                 "--no-pager", "--quiet", "--output=short-iso"});
  return text ? *text : std::string();
}

void SSupportDocumentsController::CollectSystemLog() {
  collectingSystemLog_ = true;
  systemLog_ = JournalText("--system");
  collectingSystemLog_ = false;
}

void SSupportDocumentsController::CollectConsoleLog() {
  collectingConsoleLog_ = true;
  consoleLog_ = JournalText("--user");
  collectingConsoleLog_ = false;
}

void SSupportDocumentsController::CollectCrashReports() {
  const std::string state = StateFolder();
  if (state.empty()) {
    Zell::Log("SSupportDocumentsController::CollectCrashReports: Local data folder path not found.");
    return;
  }
  auto application = Zell::DAppIfCreated();
  const std::string name = application ? application->name_() : std::string();
  std::vector<std::shared_ptr<Zell::DFile>> reports;
  for (const std::string& entry : Zell::DPath::ContentsOfFolder(Zell::DPath::Combine(state, kCrashDumpsFolder))) {
    const std::string file = Zell::DPath::Filename(entry);
    if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) continue;
    auto report = Zell::DCreate<Zell::DFile>();
    report->path_ = entry;
    reports.push_back(report);
  }
  crashReports_.Set(std::move(reports));
}

std::string SSupportDocumentsController::ScreenshotBytes() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QImage image = screen->grabWindow(0).toImage();
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return {};
  return bytes.toStdString();
}

bool SSupportDocumentsController::CreateFileArchive() {
  std::vector<std::shared_ptr<Zell::DFile>> toCopy = crashReports_();
  for (const auto& file : otherFilesToCollect_()) toCopy.push_back(file);
  auto application = Zell::DAppIfCreated();
  const std::string base =
      ArchiveBaseName(application ? application->name_() : std::string(), caseNumber_(), DateAndTimeString());

  // A fresh folder of ours holds the archive folder: nothing already there is reused or followed.
  const Sources sources = CurrentSources();
  const std::string temporary =
      sources.temporaryFolder.empty() ? Zell::DPath::UserTemporaryFolder() : sources.temporaryFolder;
  Zell::DError error = Zell::Dok;
  SupportFolder holder = SupportFolder::CreateUnique(temporary, "tavrel-support-", error);
  SupportFolder folder = holder.IsOpen() ? holder.Subfolder(base + " Support Files", error) : SupportFolder();
  if (!folder.IsOpen()) {
    Zell::Log("support files folder not made in %s: %s", temporary.c_str(), error.Message().c_str());
    Zell::DAlertXp::ThrowErrorAlert(
        Zell::Localize("Error"),
        Zell::Localize("The support files could not be archived because of an error creating a folder to hold them."),
        Zell::Localize("Try again."));
    return false;
  }

  for (const char* key : {kApplicationProfile, kSystemProfile, kSystemLog, kConsoleLog, kPreferences}) {
    const std::string name = base + " " + key + ".txt";
    const Zell::DError written = folder.WriteFile(name, AsStringForKeyPath(key));
    if (written.Type() != Zell::DError::kNoError)
      Zell::Log("support file %s not written: %s", name.c_str(), written.Message().c_str());
  }
  // Without a screen the archive has no picture; nothing is shown for it.
  const std::string screenshot = ScreenshotBytes();
  if (!screenshot.empty()) folder.WriteFile(base + " Screenshot.bmp", screenshot);

  int failures = 0;
  Zell::DError lastFailure = Zell::Dok;
  for (const auto& file : toCopy) {
    if (!file) continue;
    const Zell::DError copied = folder.CopyFile(Zell::DPath::Filename(file->path_()), file->path_());
    if (copied.Type() == Zell::DError::kNoError) continue;
    ++failures;
    lastFailure = copied;
  }
  if (failures > 0) {
    Zell::DAlertXp::ThrowErrorAlert(
        Zell::Localize("Error"),
        Zell::LocalizeFormat("An error was encountered while copying %1$d of the files.", failures),
        Zell::Localize(lastFailure.Message()));
  }
  archivePath_ = folder.Path();
  stagingFolder_ = holder.Path();
  return true;
}

void SSupportDocumentsController::ArchiveAndReveal() {
  SSupportDocumentsControllerXp::ArchiveAndReveal();
  if (stagingFolder_.empty()) return;
  // A folder of ours (mode 0700); links in it are removed, never followed.
  std::error_code error;
  std::filesystem::remove_all(stagingFolder_, error);
  if (error)
    Zell::Log("support files staging folder %s not removed: %s", stagingFolder_.c_str(), error.message().c_str());
  stagingFolder_.clear();
}
