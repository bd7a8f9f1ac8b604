/*
 * Gathers facts about a Linux machine and the running program for support and packs them into a
 * folder of text files and copies. The Collect methods fill fields with profiles, logs and crash
 * reports; CreateFileArchive writes out what those fields hold, so collecting comes first, and
 * ArchiveAndReveal deletes the staging folder after the base class is done. The system profile is
 * built from free functions that turn one source each into records or none, and a missing source
 * is marked in the report without stopping it. File root, program runner and temporary folder come
 * from one shared Sources value.
 */
#include "SSupportDocumentsController.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "SupportFolder.h"
#include "SystemCrashDumps.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/util/DPath.h"
#include "core/util/DTime.h"
#include "core/util/Localize.h"
#include "core/util/Log.h"
#include "mox/base/CodecList.h"
#include "views/alert/DAlertXp.h"

namespace {

// RunProgram also waits this long for a killed program to end, so with the limit below one program
// can hold the caller for up to 5 + 10 + 5 = 20 seconds.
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
  // The buffer takes the limit of 4 << 20 = 4194304 bytes up front instead of asking for the
  // file's size, as files under /proc report a size of 0.
  std::string text(static_cast<size_t>(kMostFileBytes), '\0');
  stream.read(text.data(), kMostFileBytes);
  // A file shorter than the buffer sets the end-of-file and fail bits, which is the normal case;
  // only bad means a read error. gcount then gives the true length, 0 for an empty file.
  if (stream.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(stream.gcount()));
  return text;
}

// The names in the folder, sorted; none when it cannot be listed.
std::optional<std::vector<std::string>> FolderNames(const std::string& path) {
  std::error_code error;
  std::filesystem::directory_iterator entries(path, error);
  if (error) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The first line of the file without its line end; none when it cannot be read.
std::optional<std::string> FirstLine(const std::string& path) {
  auto text = ReadSystemFile(path);
  if (!text) return std::nullopt;
  // An empty file gives an empty string, not none, so ValueOr prints nothing for it and keeps
  // UNKNOWN for files that cannot be read.
  const size_t end = text->find_first_of("\r\n");
  if (end != std::string::npos) text->resize(end);
  return text;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; stream >> field;) fields.push_back(field);
  return fields;
}

// One object of a section: its properties in order, as "name: value" pairs.
using Record = std::vector<std::pair<std::string, std::string>>;

// The objects as the report lists them: every property on a line of its own after a line end, and
// a line end after each object of more than one property.
std::string RecordsText(const std::vector<Record>& records, const std::string& end) {
  std::string text;
  for (const Record& record : records) {
    // The line end comes before each pair, so a body opens with an empty line after the section's
    // dashes. Records of one property follow each other without gaps; larger ones are set apart by
    // an empty line. An empty list gives empty text, which is not the same as a missing source.
    for (const auto& [name, value] : record) text += end + name + ": " + value;
    if (record.size() > 1) text += end;
  }
  return text;
}

// A file's first line, or "UNKNOWN" when it has none (as a report marks a missing value).
std::string ValueOr(const std::optional<std::string>& value) { return value ? *value : std::string("UNKNOWN"); }

// --- The system's own sources of the profile's sections; none where the source is missing ---

// The loaded kernel modules (/proc/modules): name, size, users and state.
std::optional<std::vector<Record>> LoadedModules(const std::string& root) {
  const auto text = ReadSystemFile(root + "/proc/modules");
  if (!text) return std::nullopt;
  std::vector<Record> list;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    // f[4] is the last field used, so shorter lines are dropped. The fourth column names the
    // modules that use this one, with a dash for none, which becomes an empty value; the count in
    // f[2] is not reported.
    if (f.size() < 5) continue;
    list.push_back({{"Name", f[0]}, {"Size", f[1]}, {"UsedBy", f[3] == "-" ? std::string() : f[3]}, {"State", f[4]}});
  }
  return list;
}

// The drivers built into the running kernel (modules.builtin of its release).
std::optional<std::vector<Record>> BuiltInModules(const std::string& root) {
  // The release names a folder under /lib/modules. FirstLine has cut off the line end, which would
  // otherwise become part of the path.
  const auto release = FirstLine(root + "/proc/sys/kernel/osrelease");
  if (!release) return std::nullopt;
  const auto text = ReadSystemFile(root + "/lib/modules/" + *release + "/modules.builtin");
  if (!text) return std::nullopt;
  std::vector<Record> list;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::string name = std::filesystem::path(line).filename().string();
    // A line such as kernel/fs/ext4/ext4.ko gives the name ext4, while PathName keeps the whole
    // line. A file called just .ko keeps its name.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".ko") == 0) name.resize(name.size() - 3);
    list.push_back({{"Name", name}, {"PathName", line}});
  }
  return list;
}

// The media layer's decoders and encoders.
std::optional<std::vector<Record>> Codecs() {
  std::vector<Record> list;
  for (const Quillmarsh::Mox::CodecEntry& codec : Quillmarsh::Mox::AvailableCodecs())
    list.push_back({{"Name", codec.name},
                    {"Description", codec.description},
                    {"Type", codec.kind + (codec.decoder ? " decoder" : " encoder")}});
  return list;
}

// The network interfaces (/sys/class/net): name, hardware address, state and MTU.
std::optional<std::vector<Record>> NetworkAdapters(const std::string& root) {
  const std::string folder = root + "/sys/class/net";
  const auto names = FolderNames(folder);
  if (!names) return std::nullopt;
  std::vector<Record> list;
  for (const std::string& name : *names) {
    const std::string at = folder + "/" + name + "/";
    // An attribute that is missing or cannot be read costs only its own value, not the adapter's
    // record.
    list.push_back({{"Name", name},
                    {"MACAddress", ValueOr(FirstLine(at + "address"))},
                    {"Status", ValueOr(FirstLine(at + "operstate"))},
                    {"MTU", ValueOr(FirstLine(at + "mtu"))}});
  }
  return list;
}

std::string HexAddress(const std::string& hex) {
  // The routing table holds IPv4 addresses as little-endian hexadecimal words.
  char* rest = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &rest, 16);
  // Text that is not hexadecimal to its end is passed on as it stands, so an odd entry still shows
  // in the report.
  if (hex.empty() || rest == nullptr || *rest != '\0') return hex;
  // The lowest byte is the first part: the mask 00FFFFFF gives 255.255.255.0.
  return std::to_string(value & 0xff) + "." + std::to_string((value >> 8) & 0xff) + "." +
         std::to_string((value >> 16) & 0xff) + "." + std::to_string((value >> 24) & 0xff);
}

// The IPv4 routes the system's connections take (/proc/net/route).
std::optional<std::vector<Record>> NetworkRoutes(const std::string& root) {
  const auto text = ReadSystemFile(root + "/proc/net/route");
  if (!text) return std::nullopt;
  std::vector<Record> list;
  std::istringstream lines(*text);
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 8) continue;
    list.push_back(
        {{"Name", f[0]}, {"Destination", HexAddress(f[1])}, {"Gateway", HexAddress(f[2])}, {"Mask", HexAddress(f[7])}});
  }
  return list;
}

// The screens and their modes.
std::optional<std::vector<Record>> Screens() {
  // Screens can be asked for only when a Qt GUI application exists; a run without one gets the
  // not-found mark.
  if (QGuiApplication::instance() == nullptr) return std::nullopt;
  std::vector<Record> list;
  for (QScreen* screen : QGuiApplication::screens()) {
    // Qt gives the size in device-independent pixels; times the ratio it becomes the real mode:
    // 1920 x 1080 at 2 is 3840 x 2160.
    const QSize size = screen->size() * screen->devicePixelRatio();
    const std::string maker = (screen->manufacturer() + " " + screen->model()).trimmed().toStdString();
    list.push_back({{"Name", screen->name().toStdString()},
                    {"Description", maker.empty() ? std::string("UNKNOWN") : maker},
                    {"VideoMode", std::to_string(size.width()) + " x " + std::to_string(size.height()) + ", " +
                                      std::to_string(screen->depth()) + " bits, " +
                                      std::to_string(int(std::lround(screen->refreshRate()))) + " Hz"}});
  }
  return list;
}

// The block devices (/sys/block): model, size in bytes, removable and their partitions.
std::optional<std::vector<Record>> PhysicalDisks(const std::string& root) {
  const std::string folder = root + "/sys/block";
  const auto names = FolderNames(folder);
  if (!names) return std::nullopt;
  std::vector<Record> list;
  for (const std::string& name : *names) {
    const std::string at = folder + "/" + name + "/";
    // The kernel counts size in sectors of 512 bytes whatever the disk's own block size, hence the
    // factor below: 2097152 sectors are 1073741824 bytes.
    const auto sectors = FirstLine(at + "size");
    int partitions = 0;
    // Partitions are entries in the disk's folder whose names begin with the disk's: sda1 and sda2
    // in sda count as 2.
    if (const auto entries = FolderNames(at))
      for (const std::string& entry : *entries) partitions += entry.rfind(name, 0) == 0 ? 1 : 0;
    list.push_back(
        {{"Name", name},
         {"Model", ValueOr(FirstLine(at + "device/model"))},
         {"Partitions", std::to_string(partitions)},
         {"Removable", ValueOr(FirstLine(at + "removable"))},
         {"Size", sectors ? std::to_string(std::strtoull(sectors->c_str(), nullptr, 10) * 512) : "UNKNOWN"}});
  }
  return list;
}

// The mounted file systems of devices (/proc/self/mounts), with their free and whole sizes.
std::optional<std::vector<Record>> LogicalDisks(const std::string& root) {
  const auto text = ReadSystemFile(root + "/proc/self/mounts");
  if (!text) return std::nullopt;
  std::vector<Record> list;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    // Only file systems on devices: a network or virtual one may hang statvfs or mean nothing here.
    if (f.size() < 3 || f[0].rfind("/dev/", 0) != 0) continue;
    std::string free = "UNKNOWN";
    std::string size = "UNKNOWN";
    struct statvfs status {};
    if (::statvfs(f[1].c_str(), &status) == 0) {
      // f_bavail is what ordinary users may still fill, without the blocks reserved for root. The
      // cast comes before the multiplication so that it is done in 64 bits. If statvfs fails, both
      // sizes stay UNKNOWN and the disk is still listed.
      free = std::to_string(static_cast<unsigned long long>(status.f_bavail) * status.f_frsize);
      size = std::to_string(static_cast<unsigned long long>(status.f_blocks) * status.f_frsize);
    }
    list.push_back({{"Name", f[1]}, {"Description", f[2]}, {"Device", f[0]}, {"FreeSpace", free}, {"Size", size}});
  }
  return list;
}

// The USB devices and controllers (/sys/bus/usb/devices), without their interfaces.
std::optional<std::vector<Record>> UsbDevices(const std::string& root) {
  const std::string folder = root + "/sys/bus/usb/devices";
  const auto names = FolderNames(folder);
  if (!names) return std::nullopt;
  std::vector<Record> list;
  for (const std::string& name : *names) {
    // The kernel names interfaces with a colon, such as 1-1:1.0 for an interface of device 1-1,
    // and they would repeat the device.
    if (name.find(':') != std::string::npos) continue;
    const std::string at = folder + "/" + name + "/";
    list.push_back({{"Name", name},
                    {"Description", ValueOr(FirstLine(at + "product"))},
                    {"Manufacturer", ValueOr(FirstLine(at + "manufacturer"))},
                    {"ID", ValueOr(FirstLine(at + "idVendor")) + ":" + ValueOr(FirstLine(at + "idProduct"))}});
  }
  return list;
}

// The devices of the board that no bus announces (/sys/bus/platform/devices), with their drivers.
std::optional<std::vector<Record>> OnBoardDevices(const std::string& root) {
  const std::string folder = root + "/sys/bus/platform/devices";
  const auto names = FolderNames(folder);
  if (!names) return std::nullopt;
  std::vector<Record> list;
  for (const std::string& name : *names) {
    std::error_code error;
    // The driver entry is a link to the driver's folder, so its target's last part is the driver's
    // name. A device without a driver has no link; the error_code form reports that without
    // throwing.
    const std::filesystem::path driver = std::filesystem::read_symlink(folder + "/" + name + "/driver", error);
    list.push_back({{"Description", name}, {"Driver", error ? std::string("UNKNOWN") : driver.filename().string()}});
  }
  return list;
}

// The applications installed for the desktop (/usr/share/applications): each entry's name.
std::optional<std::vector<Record>> DesktopApplications(const std::string& root) {
  const std::string folder = root + "/usr/share/applications";
  const auto names = FolderNames(folder);
  if (!names) return std::nullopt;
  std::vector<Record> list;
  for (const std::string& name : *names) {
    // The length test keeps size() - 8, which is unsigned, from wrapping and also drops a file
    // called just .desktop.
    if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
    std::string title = name.substr(0, name.size() - 8);
    if (const auto text = ReadSystemFile(folder + "/" + name)) {
      std::istringstream lines(*text);
      // Only the first line that begins with Name= counts. Translated names, such as Name[de]=, do
      // not match, and later ones belonging to an entry's actions are not reached.
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("Name=", 0) == 0) {
          title = line.substr(5);
          break;
        }
    }
    list.push_back({{"Description", title}});
  }
  return list;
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
    // The line end belongs to the mark alone; a body is put in as it is. An empty body leaves the
    // section empty, which tells a source with no entries from a missing one.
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
  // A null runner is replaced by the default. The previous sources are returned so that the caller
  // can put them back later.
  if (!sources.run) sources.run = &RunProgram;
  return std::exchange(Current(), std::move(sources));
}

// Returns a copy, so a collection keeps the same sources to its end even if SetSources is called
// in between.
SSupportDocumentsController::Sources SSupportDocumentsController::CurrentSources() { return Current(); }

std::optional<std::string> SSupportDocumentsController::RunProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  QStringList rest;
  for (size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
  QProcess process;
  process.setProgram(QString::fromStdString(arguments.front()));
  process.setArguments(rest);
  // With the null device as input, a program that asks a question meets the end of input and does
  // not wait; its error output is kept out of the report.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(kProgramStartMilliseconds)) return std::nullopt;
  if (!process.waitForFinished(kProgramMilliseconds)) {
    Zell::Log("%s took too long and was stopped", arguments.front().c_str());
    // kill does not wait for the end of the process, so it is waited for here before the QProcess
    // is destroyed.
    process.kill();
    process.waitForFinished(kProgramStartMilliseconds);
    return std::nullopt;
  }
  // Output of a program that crashed or returned an error is thrown away whole, so callers get the
  // output of a successful run or none.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return process.readAllStandardOutput().toStdString();
}

std::string SSupportDocumentsController::DateAndTimeString() {
  // The C library's ctime form, without its newline, and with its English names whatever the
  // user's LC_TIME says (strftime would follow it): support reads these names.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  char text[64];
  // The ranges are tested before snprintf because the day and month index the tables. tm_year
  // counts from 1900. On failure the result is empty, and callers go on with an empty date.
  if (!Zell::safe_localtime(local, Zell::DTime::SecondsSince1970()) || local.tm_wday < 0 || local.tm_wday > 6 ||
      local.tm_mon < 0 || local.tm_mon > 11 ||
      std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday], kMonths[local.tm_mon],
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900) <= 0) {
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

std::string SSupportDocumentsController::ProgramPath() {
  std::error_code error;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  // A program file replaced while it runs reads so; its dumps were made at the path itself.
  static constexpr std::string_view kDeleted = " (deleted)";
  // The strict comparison leaves a path made of the suffix alone as it is; /opt/tool (deleted)
  // becomes /opt/tool.
  if (program.size() > kDeleted.size() &&
      program.compare(program.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    program.resize(program.size() - kDeleted.size());
  return program;
}

void SSupportDocumentsController::CollectApplicationProfile() {
  // The base class goes first, as the path is added to the end of the text it leaves in
  // applicationProfile_.
  SSupportDocumentsControllerXp::CollectApplicationProfile();
  const std::string program = ProgramPath();
  if (!program.empty()) applicationProfile_ = applicationProfile_() + "Path: " + program + LineEnding();
}

std::string SSupportDocumentsController::SystemProfileText() const {
  const Sources sources = CurrentSources();
  auto file = [&sources](const char* path) { return ReadSystemFile(sources.root + path); };
  // One "key: value" line per file of the folder that can be read; none without any.
  auto keyedFiles = [&](const char* folder, std::initializer_list<const char*> keys) -> std::optional<std::string> {
    std::string text;
    for (const char* key : keys) {
      // Each file is tried by itself, so one that only root may read is skipped and the others
      // still appear.
      auto value = file((std::string(folder) + "/" + key).c_str());
      if (!value) continue;
      while (!value->empty() && (value->back() == '\n' || value->back() == '\r')) value->pop_back();
      text += std::string(key) + ": " + *value + LineEnding();
    }
    // Turns an empty result into none, so that Section prints its mark.
    if (text.empty()) return std::nullopt;
    return text;
  };

  const std::string end = LineEnding();
  auto records = [&end](const std::optional<std::vector<Record>>& list) -> std::optional<std::string> {
    if (!list) return std::nullopt;
    return RecordsText(*list, end);
  };

  ProfileReport report(end);
  report.Header(DateAndTimeString());
  report.GroupStart("SYSTEM");
  report.Section("OPERATING SYSTEM", file("/etc/os-release"));
  report.Section("KERNEL", file("/proc/version"));
  report.Section("COMPUTER SYSTEM",
                 keyedFiles("/sys/class/dmi/id", {"sys_vendor", "product_name", "product_version", "board_vendor",
                                                  "board_name", "bios_vendor", "bios_version", "bios_date"}));
  report.Section("SYSTEM DRIVER", records(LoadedModules(sources.root)));
  report.Section("VIRTUAL DRIVER", records(BuiltInModules(sources.root)));
  report.Section("SYSTEM CODEC", records(Codecs()));
  report.GroupEnd("SYSTEM");
  report.GroupStart("NETWORK");
  report.Section("NETWORK ADAPTER", records(NetworkAdapters(sources.root)));
  report.Section("CONNECTION", records(NetworkRoutes(sources.root)));
  report.GroupEnd("NETWORK");
  report.GroupStart("HARDWARE");
  report.Section("CPU", file("/proc/cpuinfo"));
  report.Section("MEMORY", file("/proc/meminfo"));
  report.Section("GRAPHICS ADAPTOR", records(Screens()));
  report.Section("PHYSICAL DISK", records(PhysicalDisks(sources.root)));
  report.Section("LOGICAL DISK", records(LogicalDisks(sources.root)));
  report.Section("USB", records(UsbDevices(sources.root)));
  report.Section("ON-BOARD DEVICE", records(OnBoardDevices(sources.root)));
  // Where lspci is not installed or fails, the runner gives none and only this section is marked.
  report.Section("PCI DEVICES", sources.run ? sources.run({"lspci", "-nn"}) : std::nullopt);
  report.GroupEnd("HARDWARE");
  report.GroupStart("SOFTWARE");
  report.Section("COM APPLICATION", records(DesktopApplications(sources.root)));
  report.GroupEnd("SOFTWARE");
  return report.Text();
}

void SSupportDocumentsController::CollectSystemProfile() {
  // The flag goes down only after the text is stored, so code that watches it finds the new
  // profile in place.
  collectingSystemProfile_ = true;
  systemProfile_ = SystemProfileText();
  collectingSystemProfile_ = false;
}

std::string SSupportDocumentsController::JournalText(const char* which) const {
  const Sources sources = CurrentSources();
  if (!sources.run) return {};
  // --lines with --reverse gives the latest kLogEntries entries, newest first, and --no-pager
  // keeps journalctl from waiting for a reader. A failed run gives an empty log, which does not
  // differ from a journal without entries.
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
  auto application = Zell::DAppIfCreated();
  const std::string name = application ? application->name_() : std::string();
  const Sources sources = CurrentSources();
  const SystemCrashDumps::Found system =
      SystemCrashDumps::Collect(sources.root, sources.run, ProgramPath(), ::getuid(), name);
  std::vector<std::shared_ptr<Zell::DFile>> reports;
  const auto add = [&reports](const std::string& path) {
    auto report = Zell::DCreate<Zell::DFile>();
    report->path_ = path;
    reports.push_back(report);
  };
  for (const std::string& path : system.paths) add(path);
  // Dumps put in the state folder's own folder by hand, after the system's.
  const std::string state = StateFolder();
  if (state.empty()) {
    Zell::Log("SSupportDocumentsController::CollectCrashReports: Local data folder path not found.");
  } else {
    for (const std::string& entry : Zell::DPath::ContentsOfFolder(Zell::DPath::Combine(state, kCrashDumpsFolder))) {
      const std::string file = Zell::DPath::Filename(entry);
      // Takes files whose names begin with the application's name and go on after it, so a file
      // with exactly that name is left out.
      if (file.size() > name.size() && file.compare(0, name.size(), name) == 0) add(entry);
    }
  }
  crashReportsNote_ = system.note;
  // The list is built aside and set in one go, replacing the earlier one, so collecting again adds
  // no duplicates.
  crashReports_.Set(std::move(reports));
}

std::string SSupportDocumentsController::ScreenshotBytes() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  // Window 0 stands for the whole screen in Qt. Where the platform does not allow the grab, the
  // image is null and the result is empty.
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
  // The outer folder has the unique name, which lets the inner one carry the readable archive name
  // without a clash. If the outer one fails, the inner is not tried and error still holds the
  // first reason.
  SupportFolder folder = holder.IsOpen() ? holder.Subfolder(base + " Support Files", error) : SupportFolder();
  if (!folder.IsOpen()) {
    Zell::Log("support files folder not made in %s: %s", temporary.c_str(), error.Message().c_str());
    Zell::DAlertXp::ThrowErrorAlert(
        Zell::Localize("Error"),
        Zell::Localize("The support files could not be archived because of an error creating a folder to hold them."),
        Zell::Localize("Try again."));
    return false;
  }

  // AsStringForKeyPath gives the text of each key as collected so far. One that cannot be written
  // is logged and the rest still go in.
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
    // Failures are counted and the copying goes on; the alert shows the count and the last reason
    // only. The method still returns true, since false is kept for the case that no folder could
    // be made.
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
  // Set only once the folder is filled. archivePath_ is the inner folder and stagingFolder_ the
  // outer one, which ArchiveAndReveal removes with all it holds.
  archivePath_ = folder.Path();
  stagingFolder_ = holder.Path();
  return true;
}

bool SSupportDocumentsController::ArchiveAndReveal() {
  // Not on the desktop: the gathered files stay where the alert says they are.
  if (!SSupportDocumentsControllerXp::ArchiveAndReveal()) return false;
  if (stagingFolder_.empty()) return true;
  // A folder of ours (mode 0700); links in it are removed, never followed.
  std::error_code error;
  std::filesystem::remove_all(stagingFolder_, error);
  if (error)
    Zell::Log("support files staging folder %s not removed: %s", stagingFolder_.c_str(), error.message().c_str());
  // Cleared even if the removal failed, so a second call does not try this folder again.
  stagingFolder_.clear();
  return true;
}
