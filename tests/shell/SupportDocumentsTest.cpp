// The support documents: the texts collected from an injected system (its files under a root of the
// test's, its programs answered by the test), the crash dumps the system keeps (a stand-in
// coredumpctl on the PATH lists dump files under the root) and those of the state folder, the
// archive in a fresh folder of ours and its copy to the desktop of the test's HOME. Alerts are
// answered and the file manager is replaced by the test; the clock is fixed, so each archive has a
// known name.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "app/panels/DFilePanel.h"
#include "app/workspace/DWorkspace.h"
#include "core/bindings/DBindingFunctions.h"
#include "core/object/DCreate.h"
#include "core/util/DTime.h"
#include "shell/SAppController.h"
#include "shell/SAppPreferences.h"
#include "shell/support/SSupportDocumentsController.h"
#include "shell/support/SystemCrashDumps.h"
#include "views/QtApplication.h"
#include "views/DropEvents.h"
#include "views/alert/DAlert.h"
#include "views/controls/DButton.h"
#include "views/controls/DSysButton.h"
#include "views/controls/DSysListView.h"
#include "views/controls/DTableView.h"

namespace {

namespace fs = std::filesystem;

// Seconds since the epoch. Archive names contain the date and time, so a fixed clock lets Base()
// work out after the fact the very name the controller gave its folder and files. With a running
// clock, a test that crossed a second would look for the wrong name.
constexpr long long kSupportNow = 1'800'000'000;
long long SupportClock() { return kSupportNow; }

// This text and the CPU text below are compared whole with their sections of the profile. Their
// final newline counts: the section's closing rule starts with a newline of its own, so the
// expected text has an empty line between the two.
const std::string kOsRelease = "PRETTY_NAME=\"Test Linux 1\"\nID=test\n";
const std::string kCpuInfo = "processor\t: 0\nmodel name\t: Test CPU\n";

// Uses lstat, so a symbolic link reports itself and not its target. The mask 07777 keeps the
// setuid, setgid and sticky bits beside the nine permission bits, so a comparison with 0700 also
// fails if one of those is set. A path that cannot be examined gives -1, which no real mode
// equals.
int Mode(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Sorted, because a directory is listed in no particular order; the sort goes by bytes, so
// "Tavrel.exe.4711.dmp" comes before "extra.log". A folder that is missing or cannot be opened
// gives an empty list instead of an exception, so an expectation of emptiness holds for a missing
// folder too.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SupportDocumentsTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    // The template's functional bindings, as the application's start registers them.
    Zell::DBindingFunctions::RegisterStandardFunctions();
    // The window template.
    app_->ApplicationInitialized();
    app_->version_ = std::string("2.0.0.0");
    preferences_ = Zell::DCreate<SAppPreferences>();
    app_->preferences_ = preferences_;

    // The value is copied before setenv replaces it, as the pointer from getenv may not outlive
    // that call. The optional keeps an unset HOME apart from an empty one, so TearDown can restore
    // either.
    const char* home = std::getenv("HOME");
    previousHome_ = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", home_.Path().c_str(), 1);
    // This variable wins over HOME when the state folder is looked up. Left set by the
    // environment, it would hide the dumps the tests write under .local/state/CrashDumps of home_.
    unsetenv("XDG_STATE_HOME");
    // Just enough sources for a few sections. Tests rely on the gaps as well: the kernel section,
    // for one, is expected to say SOURCE NOT FOUND until a test adds its files.
    root_.Write("etc/os-release", kOsRelease);
    root_.Write("proc/cpuinfo", kCpuInfo);
    root_.Write("proc/meminfo", "MemTotal: 1024 kB\n");
    root_.Write("sys/class/dmi/id/sys_vendor", "Maker\n");
    root_.Write("sys/class/dmi/id/product_name", "Box 2\n");
    // The stand-in coredumpctl: it notes its arguments and prints the listing the test wrote (none:
    // it fails).
    const std::string standIn = bin_.Write("coredumpctl",
                                           "#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\n"
                                           "exec cat \"${0%/*}/listing\"\n");
    // The script needs the execute bit, or the search through the PATH could not start it.
    fs::permissions(standIn, fs::perms::owner_all);
    Listing(std::vector<std::string>{});
    const char* path = std::getenv("PATH");
    previousPath_ = path ? path : "";
    setenv("PATH", (bin_.Path() + ":" + previousPath_).c_str(), 1);
    // SetSources hands back the sources it replaces, which TearDown needs. The runner holds a
    // pointer to this fixture, so it must not stay installed after the test.
    previousSources_ = SSupportDocumentsController::SetSources({root_.Path(), Runner(), temporary_.Path()});
    previousClock_ = Zell::DTime::SetClock(SupportClock);
    // Each alert is answered at once and recorded in the order shown, so a test can check how many
    // there were as well as their texts.
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) { alerts_.push_back(tavrel::test::AnswerAlert(dialog)); });
    // Both functions report success, which is what lets an archive command end without an alert.
    // The second also notes the addresses it was asked to show.
    previousLauncher_ = Zell::DWorkspace::SetLauncher({[](const QUrl&) { return true; },
                                                       [this](const std::vector<std::string>& items) {
                                                         revealed_.insert(revealed_.end(), items.begin(), items.end());
                                                         return true;
                                                       }});
    controller_->SetAppController(app_);
  }
  void TearDown() override {
    controller_->TryToClose();
    Zell::DApp()->RemoveWindowController(controller_);
    Zell::DWorkspace::SetLauncher(previousLauncher_);
    Zell::DAlert::SetModalRunner(nullptr);
    Zell::DTime::SetClock(previousClock_);
    SSupportDocumentsController::SetSources(previousSources_);
    setenv("PATH", previousPath_.c_str(), 1);
    // An empty optional means HOME was not set at all. Setting it to an empty string would not
    // bring that state back.
    if (previousHome_)
      setenv("HOME", previousHome_->c_str(), 1);
    else
      unsetenv("HOME");
  }

  // Answers lspci and the two journals, runs coredumpctl (the stand-in, through the PATH) as the
  // program does, and records every argument vector.
  SSupportDocumentsController::Sources::Runner Runner() {
    // The call is recorded before anything is decided, so ran_ also lists programs that then fail.
    // An empty optional stands for a program that could not be run or failed. Only coredumpctl
    // goes on to the real RunProgram, which puts the search through the PATH and the passing of
    // arguments under test as well.
    return [this](const std::vector<std::string>& arguments) -> std::optional<std::string> {
      ran_.push_back(arguments);
      if (failPrograms_) return std::nullopt;
      if (arguments[0] == "coredumpctl") return SSupportDocumentsController::RunProgram(arguments);
      if (arguments[0] == "lspci") return std::string("00:02.0 VGA compatible controller [0300]\n");
      if (arguments[0] == "journalctl" && arguments[1] == "--system") return std::string("1 kernel: started\n");
      if (arguments[0] == "journalctl" && arguments[1] == "--user") return std::string("2 player: opened\n");
      return std::nullopt;
    };
  }
  // What the stand-in coredumpctl prints, a path a line; none makes it fail.
  void Listing(const std::optional<std::vector<std::string>>& paths) {
    std::error_code error;
    fs::remove(bin_.At("listing"), error);
    if (!paths) return;
    std::string text;
    for (const auto& path : *paths) text += path + "\n";
    bin_.Write("listing", text);
  }
  // The arguments the stand-in was last given, after the program's name.
  std::vector<std::string> CoredumpctlArguments() const {
    // The script writes each argument on a line of its own, so reading line by line gives back the
    // vector, spaces inside an argument included.
    std::vector<std::string> arguments;
    std::istringstream lines(tavrel::test::TemporaryFolder::Read(bin_.At("arguments")));
    for (std::string line; std::getline(lines, line);) arguments.push_back(line);
    return arguments;
  }
  // A dump file systemd-coredump stored, of the crash time given (microseconds) and with the bytes
  // given, or of the size given without writing it (a sparse file).
  std::string Dump(long long microseconds, const std::string& bytes, std::uintmax_t size = 0) const {
    // Write takes a path relative to the root, so substr(1) drops the leading slash of the dump
    // folder. The name's fields, parted by dots, are the word core, the program, the user id, the
    // boot id, the process id and the crash time, and then comes the compression suffix. The crash
    // time is what orders the dumps.
    const std::string path =
        root_.Write(std::string(SystemCrashDumps::kFolder).substr(1) + "/core.tavrel.1000." +
                        "0123456789abcdef0123456789abcdef.4711." + std::to_string(microseconds) + ".zst",
                    bytes);
    // Growing the file leaves a hole after the written bytes, so a dump of 257 MB costs almost no
    // time or disk space. Size 0 keeps just the bytes written.
    if (size > 0) fs::resize_file(path, size);
    return path;
  }
  // Keeps the controller's order, so a comparison with a whole vector checks the sorting too.
  std::vector<std::string> CrashReportPaths() const {
    std::vector<std::string> paths;
    for (const auto& report : controller_->crashReports_()) paths.push_back(report->path_());
    return paths;
  }
  std::string Base() const {
    // Worked out anew at each call from the current case number. A test that sets caseNumber_ must
    // do so before the archive is made, or this name and the archive's differ.
    return SSupportDocumentsController::ArchiveBaseName(SAppController::kProductName, controller_->caseNumber_(),
                                                        SSupportDocumentsController::DateAndTimeString());
  }
  std::string Desktop() const { return home_.At("Desktop"); }
  // The copy has the same folder name as the archive in the temporary folder, so Base() serves for
  // both.
  std::string DesktopCopy() const { return home_.At("Desktop/" + Base() + " Support Files"); }
  std::string File(const std::string& folder, const std::string& name) const {
    return tavrel::test::TemporaryFolder::Read(folder + "/" + name);
  }
  // Replaces the whole list and does not append. It sets the property directly, past the checks of
  // the panel and of the drop, and that is how a test can put a missing file on the list.
  void AddOtherFiles(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<Zell::DFile>> files;
    for (const auto& path : paths) {
      auto file = Zell::DCreate<Zell::DFile>();
      file->path_ = path;
      files.push_back(file);
    }
    controller_->otherFilesToCollect_.Set(files);
  }
  // Collected and with its window, as the application controller makes it.
  void Open() {
    // Collecting comes first, so the texts, the dumps and the note are already there when the
    // window loads and its views bind to them.
    controller_->CollectAll();
    controller_->LoadWindow();
    controller_->ShowWindow();
  }
  // Goes through the window's command, which makes the archive, copies it to the desktop, reveals
  // the copy and closes the window. CreateFileArchive() alone stops at the archive in the
  // temporary folder. The assertion leaves only this helper: without the command the failure is
  // recorded and the test carries on.
  void Archive() {
    auto command = controller_->FindCommand(SSupportDocumentsController::kArchiveCommand);
    ASSERT_TRUE(command);
    command->Execute(nullptr);
  }

  tavrel::test::TemporaryFolder home_{"tavrel-support-home"};
  tavrel::test::TemporaryFolder root_{"tavrel-support-root"};
  tavrel::test::TemporaryFolder temporary_{"tavrel-support-temp"};
  tavrel::test::TemporaryFolder bin_{"tavrel-support-bin"};
  std::string previousPath_;
  std::shared_ptr<SAppController> app_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SAppPreferences> preferences_;
  std::shared_ptr<SSupportDocumentsController> controller_ = Zell::DCreate<SSupportDocumentsController>();
  // One argument vector for each program the controller asked for, in order. Tests also use its
  // size to tell whether anything was collected again.
  std::vector<std::vector<std::string>> ran_;
  // When true, the runner answers each request as a failure, though it still records it. To be set
  // before Open().
  bool failPrograms_ = false;
  std::vector<tavrel::test::SeenAlert> alerts_;
  // What the launcher was asked to show, as file addresses and not plain paths. It adds up over
  // several archive commands within a test.
  std::vector<std::string> revealed_;
  int closings_ = 0;
  std::optional<std::string> previousHome_;
  SSupportDocumentsController::Sources previousSources_;
  Zell::DTime::CalendarClock previousClock_ = nullptr;
  Zell::DWorkspace::Launcher previousLauncher_;
};

// The cleaned name, case number and time are joined by single spaces. Slashes and colons have to
// go because the result becomes a file name. Dots may stay: with the slash gone, "../a\b" becomes
// "..ab" and can no longer lead to another folder.
TEST(SupportDocumentsBaseNameTest, OnlyLettersDigitsDotsSpacesAndDashesStay) {
  struct Row {
    const char* name;
    const char* caseNumber;
    const char* time;
    const char* base;
  };
  // In the first row "#", "/" and "é" are dropped from "#12/345 é" but the space before the é
  // stays, so "12345 " plus the joining space gives two spaces. An empty case number also gives
  // two, since both joining spaces remain. An empty time leaves one at the end. The time 02:03:55
  // becomes 020355.
  for (const Row& row : {
           Row{"Tavrel", "#12/345 é", "Wed Jan  2 02:03:55 1980", "Tavrel 12345  Wed Jan  2 020355 1980"},
           Row{"Tavrel", "12-345", "Wed Jan  2 02:03:55 1980", "Tavrel 12-345 Wed Jan  2 020355 1980"},
           Row{"Tavrel", "", "Wed Jan  2 02:03:55 1980", "Tavrel  Wed Jan  2 020355 1980"},
           Row{"Ta/v:rel", "../a\\b", "", "Tavrel ..ab "},
       }) {
    EXPECT_EQ(SSupportDocumentsController::ArchiveBaseName(row.name, row.caseNumber, row.time), row.base)
        << row.caseNumber;
  }
}

TEST_F(SupportDocumentsTest, CollectingFillsEveryTextAndEndsNotBusy) {
  // Shared with the observer, which stays on the controller after the test's body has ended and
  // may be called again by the close in TearDown. A local captured by reference would be gone by
  // then.
  auto busy = std::make_shared<std::vector<bool>>();
  controller_->AddObserver(controller_, SSupportDocumentsController::kBusy,
                           [this, busy] { busy->push_back(controller_->busy_()); });
  Open();
  EXPECT_FALSE(controller_->busy_());
  ASSERT_FALSE(busy->empty());
  // The first change reported must be to busy and the last to not busy. What comes between is left
  // open, so the collecting may report more than once.
  EXPECT_TRUE(busy->front());
  EXPECT_FALSE(busy->back());

  const std::string profile = controller_->applicationProfile_();
  // rfind with position 0 matches only at the very start, so this is a test for a prefix. It ends
  // at the first slash of the path because the rest depends on where the test program was built.
  EXPECT_EQ(profile.rfind("Name: Tavrel\nIdentifier: com.quillmarsh.tavrel\nVersion: 2.0.0.0\nPath: /", 0), 0u)
      << profile;

  const std::string system = controller_->systemProfile_();
  const std::string date = SSupportDocumentsController::DateAndTimeString();
  // The end of a section: an empty line, 24 dashes and two more empty lines.
  const std::string rule = "\n" + std::string(24, '-') + "\n\n\n";
  EXPECT_EQ(system.rfind("REPORT FOR:\n\n" + date + rule + "SYSTEM START\n" + std::string(64, '*') + "\n\n", 0), 0u)
      << system;
  // The parts are searched for one by one, so this checks their content but not their order, which
  // the next test does. The asterisk lines differ in length by design of the format: 64 under a
  // START and 62 under an END.
  for (const std::string& part :
       {"OPERATING SYSTEM SECTION\n" + std::string(24, '-') + "\n" + kOsRelease + rule,
        "KERNEL SECTION\n" + std::string(24, '-') + "\nSOURCE NOT FOUND\n" + rule,
        "COMPUTER SYSTEM SECTION\n" + std::string(24, '-') + "\nsys_vendor: Maker\nproduct_name: Box 2\n" + rule,
        "SYSTEM END\n" + std::string(62, '*') + "\n\n\n", "CPU SECTION\n" + std::string(24, '-') + "\n" + kCpuInfo,
        "PCI DEVICES SECTION\n" + std::string(24, '-') + "\n00:02.0 VGA compatible controller [0300]\n" + rule}) {
    EXPECT_NE(system.find(part), std::string::npos) << part << "\nin\n" << system;
  }
  EXPECT_EQ(controller_->systemLog_(), "1 kernel: started\n");
  EXPECT_EQ(controller_->consoleLog_(), "2 player: opened\n");
  EXPECT_NE(controller_->preferences_().find("CheckForUpdateFrequence=\"W\""), std::string::npos)
      << controller_->preferences_();
  // Fixed argument vectors.
  const std::vector<std::string> journal = {"--lines=499", "--reverse", "--no-pager", "--quiet", "--output=short-iso"};
  // Puts --system or --user straight after the program's name. The runner looks for it at that
  // place to choose the journal it answers with.
  auto withJournal = [&](const char* which) {
    std::vector<std::string> arguments = {"journalctl", which};
    arguments.insert(arguments.end(), journal.begin(), journal.end());
    return arguments;
  };
  // The executable's path and the user id narrow the list to this program's dumps for this user.
  // Asking for the file name field alone, without a legend, gives bare paths, one a line, the same
  // form Listing() writes.
  const std::vector<std::string> coredumps = {"coredumpctl",
                                              "--no-pager",
                                              "--quiet",
                                              "--no-legend",
                                              "--field=COREDUMP_FILENAME",
                                              "list",
                                              SSupportDocumentsController::ProgramPath(),
                                              "COREDUMP_UID=" + std::to_string(::getuid())};
  // Compares the whole record, so an extra program, a missing one or another order fails as well:
  // lspci, the system journal, the user's journal, then coredumpctl.
  EXPECT_EQ(ran_, (std::vector<std::vector<std::string>>{
                      {"lspci", "-nn"}, withJournal("--system"), withJournal("--user"), coredumps}));
  // The stand-in on the PATH ran, and was given them.
  EXPECT_EQ(CoredumpctlArguments(), std::vector<std::string>(coredumps.begin() + 1, coredumps.end()));
}

// Every section of the profile, in its group and order, each from its own source under the root;
// a missing source says so in its section.
TEST_F(SupportDocumentsTest, TheProfileHasEverySectionFromTheSystemsOwnSources) {
  // The fields are name, size, use count, users, state and address. The profile shows all but the
  // count and the address, and a "-" for no users becomes an empty UsedBy.
  root_.Write("proc/modules", "snd_hda 61440 2 snd_pcm,snd, Live 0x0000000000000000\nloop 40960 0 - Live 0x0\n");
  // The release names the folder under lib/modules in which the list of built-in drivers is looked
  // up, so it must agree with the path written next. From kernel/drivers/tty/vt.ko the section
  // takes the name vt.
  root_.Write("proc/sys/kernel/osrelease", "6.1.0-test\n");
  root_.Write("lib/modules/6.1.0-test/modules.builtin", "kernel/drivers/tty/vt.ko\n");
  root_.Write("sys/class/net/eth0/address", "02:00:00:00:00:01\n");
  root_.Write("sys/class/net/eth0/operstate", "up\n");
  root_.Write("sys/class/net/eth0/mtu", "1500\n");
  root_.Write("proc/net/route",
              "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
              "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  // The size is in sectors of 512 bytes whatever the disk's own are, so 2048 is shown as 2048 *
  // 512 = 1048576.
  root_.Write("sys/block/sda/size", "2048\n");
  root_.Write("sys/block/sda/removable", "0\n");
  root_.Write("sys/block/sda/device/model", "Disk 1\n");
  // The disk's partitions are the folders below it that have this file, which gives the expected
  // "Partitions: 1".
  root_.Write("sys/block/sda/sda1/partition", "1\n");
  // The mount point is the test's own root, a folder that exists, so its free space can be asked
  // for. The figure depends on the machine, and the expected text therefore stops after
  // "FreeSpace: ".
  root_.Write("proc/self/mounts", "/dev/sda1 " + root_.Path() + " ext4 rw 0 0\nproc /proc proc rw 0 0\n");
  root_.Write("sys/bus/usb/devices/1-1/product", "Camera\n");
  root_.Write("sys/bus/usb/devices/1-1/manufacturer", "Maker\n");
  root_.Write("sys/bus/usb/devices/1-1/idVendor", "046d\n");
  root_.Write("sys/bus/usb/devices/1-1/idProduct", "0825\n");
  // A folder for an interface of the device, not for a device. The expected USB section runs from
  // its heading to its closing rule with 1-1 as the only entry, so this folder must not add
  // another.
  root_.Write("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "0e\n");
  // No driver is given for the device, which is why the section is expected to say "Driver:
  // UNKNOWN".
  root_.Write("sys/bus/platform/devices/serial8250/modalias", "platform:serial8250\n");
  root_.Write("usr/share/applications/tavrel.desktop", "[Desktop Entry]\nType=Application\nName=Tavrel\n");
  Open();
  const std::string system = controller_->systemProfile_();

  std::vector<std::string> frames;
  std::istringstream lines(system);
  for (std::string line; std::getline(lines, line);) {
    // Gathers the lines that end in one of the three words. The length is checked first: it
    // demands some name before the word, and it keeps the subtraction in the comparison from going
    // below zero.
    for (const char* end : {" SECTION", " START", " END"}) {
      const std::string tail(end);
      if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        frames.push_back(line);
    }
  }
  // Compared as a whole, so a section that is missing, added, repeated or moved to another group
  // fails here.
  EXPECT_EQ(frames, (std::vector<std::string>{"SYSTEM START",          "OPERATING SYSTEM SECTION",
                                              "KERNEL SECTION",        "COMPUTER SYSTEM SECTION",
                                              "SYSTEM DRIVER SECTION", "VIRTUAL DRIVER SECTION",
                                              "SYSTEM CODEC SECTION",  "SYSTEM END",
                                              "NETWORK START",         "NETWORK ADAPTER SECTION",
                                              "CONNECTION SECTION",    "NETWORK END",
                                              "HARDWARE START",        "CPU SECTION",
                                              "MEMORY SECTION",        "GRAPHICS ADAPTOR SECTION",
                                              "PHYSICAL DISK SECTION", "LOGICAL DISK SECTION",
                                              "USB SECTION",           "ON-BOARD DEVICE SECTION",
                                              "PCI DEVICES SECTION",   "HARDWARE END",
                                              "SOFTWARE START",        "COM APPLICATION SECTION",
                                              "SOFTWARE END"}));
  const std::string head = std::string(24, '-') + "\n";
  const std::string rule = "\n" + std::string(24, '-') + "\n\n\n";
  // Where a part runs from a section's heading to its closing rule, it fixes the section's whole
  // content, so an extra entry would fail too. The application's entry comes without the empty
  // line before the rule that the other sections have.
  for (const std::string& part :
       {"SYSTEM DRIVER SECTION\n" + head + "\nName: snd_hda\nSize: 61440\nUsedBy: snd_pcm,snd,\nState: Live\n" +
            "\nName: loop\nSize: 40960\nUsedBy: \nState: Live\n" + rule,
        "VIRTUAL DRIVER SECTION\n" + head + "\nName: vt\nPathName: kernel/drivers/tty/vt.ko\n" + rule,
        "NETWORK ADAPTER SECTION\n" + head + "\nName: eth0\nMACAddress: 02:00:00:00:00:01\nStatus: up\nMTU: 1500\n" +
            rule,
        "CONNECTION SECTION\n" + head + "\nName: eth0\nDestination: 0.0.0.0\nGateway: 10.0.0.1\nMask: 0.0.0.0\n" + rule,
        "PHYSICAL DISK SECTION\n" + head + "\nName: sda\nModel: Disk 1\nPartitions: 1\nRemovable: 0\nSize: 1048576\n" +
            rule,
        "LOGICAL DISK SECTION\n" + head + "\nName: " + root_.Path() +
            "\nDescription: ext4\nDevice: /dev/sda1\nFreeSpace: ",
        "USB SECTION\n" + head + "\nName: 1-1\nDescription: Camera\nManufacturer: Maker\nID: 046d:0825\n" + rule,
        "ON-BOARD DEVICE SECTION\n" + head + "\nDescription: serial8250\nDriver: UNKNOWN\n" + rule,
        "COM APPLICATION SECTION\n" + head + "\nDescription: Tavrel" + rule}) {
    EXPECT_NE(system.find(part), std::string::npos) << part << "\nin\n" << system;
  }
  // The media layer's own codecs and the offscreen screen.
  EXPECT_NE(system.find("\nName: h264\nDescription: "), std::string::npos);
  EXPECT_NE(system.find("\nType: video decoder\n"), std::string::npos);
  // Asked of Qt at run time, so the expectation holds for whatever screen the platform plugin
  // offers.
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_NE(system.find("VideoMode: " + std::to_string(screen.width()) + " x " + std::to_string(screen.height())),
            std::string::npos);
}

// The two kinds of source fail differently: a journal that cannot be read leaves its text empty,
// while a section of the profile names the lack. The sections listed beside PCI DEVICES read files
// SetUp does not write, so they are without a source even when programs work. The busy state must
// still end.
TEST_F(SupportDocumentsTest, WithoutJournalsTheLogsAreEmptyAndTheProfileSaysSourceNotFound) {
  failPrograms_ = true;
  Open();
  EXPECT_EQ(controller_->systemLog_(), "");
  EXPECT_EQ(controller_->consoleLog_(), "");
  for (const char* section : {"PCI DEVICES", "SYSTEM DRIVER", "VIRTUAL DRIVER", "NETWORK ADAPTER", "CONNECTION",
                              "PHYSICAL DISK", "LOGICAL DISK", "USB", "ON-BOARD DEVICE", "COM APPLICATION"}) {
    EXPECT_NE(controller_->systemProfile_().find(std::string(section) + " SECTION\n" + std::string(24, '-') +
                                                 "\nSOURCE NOT FOUND\n"),
              std::string::npos)
        << section;
  }
  EXPECT_FALSE(controller_->busy_());
}

// Of the four names only the first counts. "Tavrel" stops where the name does, "Other.exe.12.dmp"
// begins differently, and "tavrel.core" shows that case matters.
TEST_F(SupportDocumentsTest, CrashDumpsAreTheFilesWhoseNamesBeginWithTheApplicationsNameAndGoOn) {
  for (const char* name : {"Tavrel.exe.4711.dmp", "Tavrel", "Other.exe.12.dmp", "tavrel.core"})
    home_.Write(std::string(".local/state/CrashDumps/") + name, name);
  Open();
  std::vector<std::string> found;
  for (const auto& report : controller_->crashReports_()) found.push_back(report->path_());
  EXPECT_EQ(found, std::vector<std::string>{home_.At(".local/state/CrashDumps/Tavrel.exe.4711.dmp")});
  EXPECT_EQ(controller_->crashReportsController_()->arrangedObjectsCount(), 1);
  // The XDG setting wins over HOME.
  tavrel::test::TemporaryFolder state("tavrel-support-state");
  state.Write("CrashDumps/Tavrel.2.dmp", "2");
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  controller_->CollectCrashReports();
  // Unset before the assertion below, which could leave the test with the variable still pointing
  // at a folder that is about to be removed. The single report expected next also shows that
  // collecting again replaces the list and does not add to it.
  unsetenv("XDG_STATE_HOME");
  ASSERT_EQ(controller_->crashReports_().size(), 1u);
  EXPECT_EQ(controller_->crashReports_()[0]->path_(), state.At("CrashDumps/Tavrel.2.dmp"));
}

// The system's dumps of this program, newest first, then those put in the state folder by hand. Only
// regular files of the system's dump folder count: a listed path elsewhere, one that leaves the
// folder through "..", a link, a missing file, a name systemd-coredump does not give and a repeat
// are passed over.
TEST_F(SupportDocumentsTest, TheSystemsDumpsComeNewestFirstBeforeThoseOfTheStateFolder) {
  const std::string older = Dump(1'700'000'000'000'000, "older dump");
  const std::string newer = Dump(1'700'000'500'000'000, "newer dump");
  const std::string folder = root_.At(std::string(SystemCrashDumps::kFolder).substr(1));
  // Its crash time, like the link's below, is later than those of the true dumps. Taken by
  // mistake, either would come first in the list and could not go unnoticed.
  const std::string elsewhere = root_.Write("tmp/core.tavrel.1000.0123.4711.1800000000000000.zst", "elsewhere");
  const std::string linked = folder + "/core.tavrel.1000.0123.4711.1900000000000000.zst";
  fs::create_symlink(elsewhere, linked);
  // A regular file in the right folder, so nothing but its name can rule it out.
  const std::string otherName = root_.Write(std::string(SystemCrashDumps::kFolder).substr(1) + "/notes.txt", "");
  home_.Write(".local/state/CrashDumps/Tavrel.exe.12.dmp", "by hand");
  // The older dump is listed first and again at the end, so the expected order shows both the
  // sorting by crash time and the dropping of repeats. The path ending in 1600000000000000 was not
  // written, and the empty string gives a blank line.
  Listing({{older, elsewhere, folder + "/../coredump-elsewhere/" + fs::path(older).filename().string(),
            folder + "/../../../../tmp/" + fs::path(elsewhere).filename().string(), linked,
            folder + "/core.tavrel.1000.0123.4711.1600000000000000.zst", otherName, "relative/core.a.1.b.2.3", "",
            newer, older}});
  Open();
  EXPECT_EQ(CrashReportPaths(),
            (std::vector<std::string>{newer, older, home_.At(".local/state/CrashDumps/Tavrel.exe.12.dmp")}));
  EXPECT_EQ(controller_->crashReportsNote_(), "");
  EXPECT_EQ(controller_->crashReportsController_()->arrangedObjectsCount(), 3);

  ASSERT_TRUE(controller_->CreateFileArchive());
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].message;
  EXPECT_EQ(File(controller_->archivePath_(), fs::path(newer).filename().string()), "newer dump");
  EXPECT_EQ(File(controller_->archivePath_(), fs::path(older).filename().string()), "older dump");
  EXPECT_EQ(File(controller_->archivePath_(), "Tavrel.exe.12.dmp"), "by hand");
  // Six files of the archive's own, namely five texts and the screenshot, plus the three dumps.
  EXPECT_EQ(Names(controller_->archivePath_()).size(), 9u);
}

// The newest three, and no more than 256 MB in all: a dump that would pass the limit is left out
// and an older, smaller one may take its place. The note counts what was left out.
struct DumpLimitCase {
  // Also becomes the last part of the test's name, for which GoogleTest allows only letters,
  // digits and underscores.
  const char* name;
  // The dumps' sizes in megabytes (0: a few bytes), newest first.
  std::vector<std::uintmax_t> megabytes;
  // The indexes of those taken, newest first.
  std::vector<size_t> taken;
  // Compared in full; empty when nothing was left out.
  std::string note;
};
// GoogleTest finds this by its argument type and prints the name with a failure. It would
// otherwise print the bytes of the row.
void PrintTo(const DumpLimitCase& row, std::ostream* out) { *out << row.name; }

class SupportDocumentsDumpLimitTest : public SupportDocumentsTest, public testing::WithParamInterface<DumpLimitCase> {};

TEST_P(SupportDocumentsDumpLimitTest, TheNewestFewWithinTheSizeLimitAreTaken) {
  std::vector<std::string> dumps;
  std::vector<std::string> listed;
  for (size_t index = 0; index < GetParam().megabytes.size(); ++index) {
    // Index 0 is the newest; each further dump crashed 1'000'000 microseconds, one second,
    // earlier. Shifting by 20 turns megabytes into bytes: 100 becomes 104857600.
    dumps.push_back(Dump(1'700'000'000'000'000 - static_cast<long long>(index) * 1'000'000, "dump",
                         GetParam().megabytes[index] << 20));
    listed.insert(listed.begin(), dumps.back());  // oldest first, as the journal holds them
  }
  Listing(listed);
  controller_->CollectCrashReports();
  std::vector<std::string> expected;
  for (size_t index : GetParam().taken) expected.push_back(dumps[index]);
  EXPECT_EQ(CrashReportPaths(), expected);
  EXPECT_EQ(controller_->crashReportsNote_(), GetParam().note);
}

// In the last row the two newest make 200 MB. The third would bring 300 and is passed over, the
// fourth has a few bytes and becomes the third one taken, and the fifth is one too many, so two
// are left out. The row with 128 + 128 = 256 shows that the limit itself is still allowed, and the
// one with 257 that a single dump can be over it.
INSTANTIATE_TEST_SUITE_P(
    Limits, SupportDocumentsDumpLimitTest,
    testing::Values(DumpLimitCase{"ThreeOfFour",
                                  {0, 0, 0, 0},
                                  {0, 1, 2},
                                  "1 more crash dumps left out: the newest 3 are taken, up to 256 MB."},
                    DumpLimitCase{"TwoWithinTheLimit", {128, 128}, {0, 1}, ""},
                    DumpLimitCase{"OneLargerThanTheLimitAlone",
                                  {257, 0},
                                  {1},
                                  "1 more crash dumps left out: the newest 3 are taken, up to 256 MB."},
                    DumpLimitCase{"ASmallerOlderOneTakesThePlaceOfOneThatWouldPassTheLimit",
                                  {100, 100, 100, 0, 0},
                                  {0, 1, 3},
                                  "2 more crash dumps left out: the newest 3 are taken, up to 256 MB."}),
    [](const testing::TestParamInfo<DumpLimitCase>& info) { return std::string(info.param.name); });

// When the system keeps none of the program's dumps, the window says so and why.
struct NoDumpsCase {
  const char* name;
  enum class Listing { kNotInstalled, kFails, kEmpty, kOnlyGoneOrElsewhere } listing;
  std::string note;
};
void PrintTo(const NoDumpsCase& row, std::ostream* out) { *out << row.name; }

class SupportDocumentsNoDumpsTest : public SupportDocumentsTest, public testing::WithParamInterface<NoDumpsCase> {};

TEST_P(SupportDocumentsNoDumpsTest, TheWindowSaysWhyThereAreNone) {
  tavrel::test::TemporaryFolder empty("tavrel-support-empty-bin");
  switch (GetParam().listing) {
    case NoDumpsCase::Listing::kNotInstalled: setenv("PATH", empty.Path().c_str(), 1); break;
    case NoDumpsCase::Listing::kFails: Listing(std::nullopt); break;
    // SetUp has already written an empty listing.
    case NoDumpsCase::Listing::kEmpty: break;
    case NoDumpsCase::Listing::kOnlyGoneOrElsewhere:
      // The first path exists but lies outside the dump folder. The second lies inside it but
      // names a file that was not written.
      Listing({{root_.Write("tmp/core.tavrel.1000.0123.4711.1700000000000000.zst", "elsewhere"),
                root_.At(std::string(SystemCrashDumps::kFolder).substr(1) + "/core.tavrel.1000.0123.4711.1.zst")}});
      break;
  }
  Open();
  const bool ran = std::any_of(ran_.begin(), ran_.end(), [](const auto& run) { return run[0] == "coredumpctl"; });
  // Without the program on the PATH the controller must not even ask the runner for it. That is
  // how "not installed" is told apart from a listing that failed.
  EXPECT_EQ(ran, GetParam().listing != NoDumpsCase::Listing::kNotInstalled);
  EXPECT_TRUE(controller_->crashReports_().empty());
  EXPECT_EQ(controller_->crashReportsNote_(), GetParam().note);
  // The window shows the note under the heading of the crash reports.
  auto note = Zell::DCast<Zell::DBaseView>(controller_->FindViewByName("CrashReportsNote"));
  ASSERT_TRUE(note && note->Element());
  // Waits, because the view may only become visible once events have been handled.
  EXPECT_TRUE(tavrel::test::WaitFor([&] { return note->Element()->isVisible(); }));
  EXPECT_EQ(note->AsStringForKeyPath("Text"), GetParam().note);
}

// The last two rows expect the same note: paths that are all passed over count the same as an
// empty list, and not as a failure.
INSTANTIATE_TEST_SUITE_P(
    Reasons, SupportDocumentsNoDumpsTest,
    testing::Values(NoDumpsCase{"WithoutCoredumpctl", NoDumpsCase::Listing::kNotInstalled,
                                "This system keeps no crash dumps: systemd-coredump is not installed."},
                    NoDumpsCase{"WhenTheListingFails", NoDumpsCase::Listing::kFails,
                                "The system's crash dumps could not be listed."},
                    NoDumpsCase{"WhenNoneIsListed", NoDumpsCase::Listing::kEmpty,
                                "The system keeps no crash dumps of Tavrel."},
                    NoDumpsCase{"WhenTheListedOnesAreGoneOrElsewhere", NoDumpsCase::Listing::kOnlyGoneOrElsewhere,
                                "The system keeps no crash dumps of Tavrel."}),
    [](const testing::TestParamInfo<NoDumpsCase>& info) { return std::string(info.param.name); });

TEST_F(SupportDocumentsTest, WithTheSystemsDumpsTheNoteIsHidden) {
  Listing({{Dump(1'700'000'000'000'000, "dump")}});
  Open();
  EXPECT_EQ(controller_->crashReports_().size(), 1u);
  auto note = Zell::DCast<Zell::DBaseView>(controller_->FindViewByName("CrashReportsNote"));
  ASSERT_TRUE(note && note->Element());
  // A view in a window not yet shown is not visible either, so the check below would pass for the
  // wrong reason. The window has to be up first, and the pending events handled, before a hidden
  // note means anything.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return controller_->IsWindowVisible(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(note->Element()->isVisible());
}

// A dump the user may not read (the system grants each user their own) is counted, not taken.
TEST_F(SupportDocumentsTest, AnUnreadableDumpIsCountedInTheNote) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string readable = Dump(1'700'000'000'000'000, "mine");
  // The later of the two, so it would head the list if it were taken.
  const std::string unreadable = Dump(1'700'000'100'000'000, "not mine");
  // Takes the right to read from the owner too, and so from the user running the test.
  fs::permissions(unreadable, fs::perms::none);
  Listing({{readable, unreadable}});
  controller_->CollectCrashReports();
  EXPECT_EQ(CrashReportPaths(), std::vector<std::string>{readable});
  EXPECT_EQ(controller_->crashReportsNote_(), "1 of the system's crash dumps cannot be read.");
}

// The suffix is optional and may differ. A dot within the program's name is stored as \x2e, so it
// does not shift the fields. There is no time when the first field is not core, when the sixth is
// missing or empty, or when it holds anything but digits. Twenty nines exceed the largest 64-bit
// number, 18446744073709551615, and give no time instead of a wrapped one.
TEST(SystemCrashDumpsTest, TheCrashTimeIsTheSixthFieldOfTheStoredName) {
  struct Row {
    const char* filename;
    std::optional<std::uint64_t> time;
  };
  for (const Row& row : {
           Row{"core.tavrel.1000.0123456789abcdef0123456789abcdef.4711.1700000000123456.zst", 1700000000123456},
           Row{"core.tavrel.1000.0123.4711.1700000000123456", 1700000000123456},
           Row{"core.tav\\x2erel.1000.0123.4711.17.lz4", 17},
           Row{"core.tavrel.1000.0123.4711", std::nullopt},
           Row{"dump.tavrel.1000.0123.4711.17.zst", std::nullopt},
           Row{"core.tavrel.1000.0123.4711.17x.zst", std::nullopt},
           Row{"core.tavrel.1000.0123.4711..zst", std::nullopt},
           Row{"core.tavrel.1000.0123.4711.99999999999999999999.zst", std::nullopt},
       }) {
    EXPECT_EQ(SystemCrashDumps::CrashTime(row.filename), row.time) << row.filename;
  }
}

TEST_F(SupportDocumentsTest, TheArchiveHoldsTheTextsTheScreenshotTheDumpsAndTheOtherFiles) {
  home_.Write(".local/state/CrashDumps/Tavrel.exe.4711.dmp", "dump bytes");
  // Two files of the same name from different folders, which can have only one place in the
  // archive.
  const std::string first = home_.Write("a/notes.txt", "from a");
  const std::string second = home_.Write("b/notes.txt", "from b");
  const std::string extra = home_.Write("extra.log", "extra");
  controller_->caseNumber_ = std::string("#12/345 é");
  Open();
  AddOtherFiles({first, second, extra});
  EXPECT_EQ(controller_->otherFilesController_()->arrangedObjectsCount(), 3);

  ASSERT_TRUE(controller_->CreateFileArchive());
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].message;
  const std::string archive = controller_->archivePath_();
  const std::string base = Base();
  EXPECT_EQ(base.rfind("Tavrel 12345  ", 0), 0u) << base;
  EXPECT_EQ(fs::path(archive).filename().string(), base + " Support Files");
  // In a fresh folder of ours, in the temporary folder.
  const std::string holder = fs::path(archive).parent_path().string();
  // The archive is two levels down: the temporary folder, the fresh folder, then the one with the
  // archive's name.
  EXPECT_EQ(fs::path(holder).parent_path().string(), temporary_.Path());
  // The logs and profiles are private, and a temporary folder is commonly shared with other users,
  // so both levels are open to the owner only.
  EXPECT_EQ(Mode(holder), 0700);
  EXPECT_EQ(Mode(archive), 0700);

  // Nine names for ten sources, since both notes.txt files end up as one. The archive's own files
  // sort before the dump because a space comes before a dot.
  EXPECT_EQ(Names(archive),
            (std::vector<std::string>{base + " ApplicationProfile.txt", base + " ConsoleLog.txt",
                                      base + " Preferences.txt", base + " Screenshot.bmp", base + " SystemLog.txt",
                                      base + " SystemProfile.txt", "Tavrel.exe.4711.dmp", "extra.log", "notes.txt"}));
  // Each key is both the property's name and the last word of its file's name, so one loop can
  // compare every text with its file.
  for (const char* key : {"ApplicationProfile", "SystemProfile", "SystemLog", "ConsoleLog", "Preferences"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(File(archive, base + " " + key + ".txt"), controller_->AsStringForKeyPath(key));
  }
  // Without this the comparison above would also pass for an empty text and an empty file.
  EXPECT_FALSE(controller_->preferences_().empty());
  const QImage screenshot(QString::fromStdString(archive + "/" + base + " Screenshot.bmp"), "BMP");
  ASSERT_FALSE(screenshot.isNull());
  EXPECT_EQ(screenshot.size(), QGuiApplication::primaryScreen()->grabWindow(0).size());
  EXPECT_EQ(File(archive, "Tavrel.exe.4711.dmp"), "dump bytes");
  // Of two files of one name the later one.
  EXPECT_EQ(File(archive, "notes.txt"), "from b");
}

// The archive's name and the report's date are in the C library's English form under any LC_TIME.
TEST_F(SupportDocumentsTest, UnderAGermanLocaleTheArchiveStillHasTheCLocalesName) {
  const std::string inC = SSupportDocumentsController::DateAndTimeString();
  // Copied, because the next call to setlocale may overwrite the string it returned.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not generated";
  Open();
  const bool made = controller_->CreateFileArchive();
  const std::string underGerman = SSupportDocumentsController::DateAndTimeString();
  // Put back before the first assertion, since a failing one leaves the test and would hand the
  // German locale to the tests after it.
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(made);
  EXPECT_EQ(underGerman, inC);
  std::tm local{};
  // The program writes local time, so the expected text is made in the same time zone and the test
  // passes in any.
  ASSERT_TRUE(Zell::safe_localtime(local, kSupportNow));
  char expected[64];
  std::strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y", &local);  // the C locale's own
  EXPECT_EQ(inC, expected);
  // Two spaces because there is no case number between the name and the time. The colons are then
  // erased, as the archive's name cannot have them, while the date inside the report keeps them.
  std::string name = std::string("Tavrel  ") + expected + " Support Files";
  name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
  EXPECT_EQ(fs::path(controller_->archivePath_()).filename().string(), name);
  EXPECT_NE(controller_->systemProfile_().find("REPORT FOR:\n\n" + inC + "\n"), std::string::npos);
}

TEST_F(SupportDocumentsTest, ASuccessRevealsTheDesktopCopyAndClosesTheWindow) {
  Open();
  // Held by the fixture: the teardown's close fires the action again.
  controller_->closed_.AddObserver(controller_, [this] { ++closings_; });
  Archive();
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].message;
  EXPECT_EQ(revealed_, std::vector<std::string>{Zell::DWorkspace::FileAddress(DesktopCopy())});
  EXPECT_EQ(Names(DesktopCopy()).size(), 6u);
  EXPECT_EQ(File(DesktopCopy(), Base() + " SystemLog.txt"), "1 kernel: started\n");
  // The close in TearDown would raise the count further, so it is checked here, where the success
  // alone has closed the window.
  EXPECT_EQ(closings_, 1);
  EXPECT_FALSE(controller_->IsWindowVisible());
  // The staging copy of the private texts is gone once the archive is on the desktop.
  EXPECT_TRUE(Names(temporary_.Path()).empty());
}

// A desktop with neither the file manager service nor a program for folders.
TEST_F(SupportDocumentsTest, WithoutAFileManagerTheAlertSaysWhereTheDocumentsAre) {
  // The launcher this returns is SetUp's and can be dropped: TearDown restores the one kept before
  // it. Both ways of showing a folder fail here, the address and the list of items.
  Zell::DWorkspace::SetLauncher(
      {[](const QUrl&) { return false; }, [](const std::vector<std::string>&) { return false; }});
  Open();
  Archive();
  // Failing to show the folder is not a failure of the archive. One alert appears, the copy stays,
  // the staging folder is removed and the window closes as after a success.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "No file manager could be started to show the support documents.");
  EXPECT_EQ(alerts_[0].informative, "They are in " + DesktopCopy() + ".");
  // The documents are on the desktop, where the alert says, and the staging copy is gone.
  EXPECT_EQ(Names(DesktopCopy()).size(), 6u);
  EXPECT_EQ(File(DesktopCopy(), Base() + " SystemLog.txt"), "1 kernel: started\n");
  EXPECT_TRUE(Names(temporary_.Path()).empty());
  EXPECT_FALSE(controller_->IsWindowVisible());
}

TEST_F(SupportDocumentsTest, AFailedCopyIsCountedInItsAlertAndTheArchiveIsStillRevealed) {
  Open();
  // The missing file comes first, so the second one arriving shows that a failed copy does not
  // stop those after it.
  AddOtherFiles({home_.At("missing.txt"), home_.Write("kept.txt", "kept")});
  Archive();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "An error was encountered while copying 1 of the files.");
  EXPECT_EQ(alerts_[0].informative, "The source file does not exist.");
  EXPECT_EQ(revealed_, std::vector<std::string>{Zell::DWorkspace::FileAddress(DesktopCopy())});
  EXPECT_EQ(File(DesktopCopy(), "kept.txt"), "kept");
}

// The copy to the desktop follows the archive whatever the archive did: when its folder could not
// be made, the copy has nothing to take and says so in an alert of its own.
TEST_F(SupportDocumentsTest, AFolderThatCannotBeMadeShowsTryAgainAndThenTheCopysOwnAlert) {
  Open();
  // A regular file in the place of the temporary folder, so no folder can be made below it. That
  // fails for every user, where taking away permissions would not stop root.
  const std::string blocker = temporary_.Write("not-a-folder", "");
  // Starts from the current sources, so only the temporary folder changes and the root and the
  // runner stay the test's.
  auto sources = SSupportDocumentsController::CurrentSources();
  sources.temporaryFolder = blocker;
  SSupportDocumentsController::SetSources(sources);

  Archive();
  ASSERT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message,
            "The support files could not be archived because of an error creating a folder to hold them.");
  EXPECT_EQ(alerts_[0].informative, "Try again.");
  EXPECT_EQ(alerts_[1].title, "Error");
  EXPECT_EQ(alerts_[1].message, "The source file does not exist.");
  EXPECT_EQ(alerts_[1].informative, "Try again.");
  EXPECT_EQ(controller_->archivePath_(), "");
  EXPECT_TRUE(revealed_.empty());
  // With nothing to copy, not even the Desktop folder is made. The window stays open so the user
  // can try again.
  EXPECT_FALSE(fs::exists(Desktop()));
  EXPECT_TRUE(controller_->IsWindowVisible());
}

// A copy to the desktop that fails keeps the gathered files where they were made and the alert says
// where; the next archive command puts them on the desktop, even when its own folder cannot be made
// (it takes the archive last written), and only then are they removed from the temporary folder.
TEST_F(SupportDocumentsTest, AFailedCopyToTheDesktopKeepsTheGatheredFilesAndTheAlertNamesThem) {
  Open();
  // The desktop's place holds a file: no folder can be made or opened there.
  home_.Write("Desktop", "not a folder");
  Archive();
  ASSERT_EQ(alerts_.size(), 1u);
  // Kept for the second half, which must find this same archive in use again.
  const std::string archive = controller_->archivePath_();
  ASSERT_FALSE(archive.empty());
  EXPECT_EQ(alerts_[0].title, "Error");
  EXPECT_EQ(alerts_[0].message, "Not a directory");
  EXPECT_EQ(alerts_[0].informative, "Try again. The gathered files are kept in " + archive + ".");
  EXPECT_EQ(Names(archive).size(), 6u);
  EXPECT_EQ(File(archive, Base() + " SystemLog.txt"), "1 kernel: started\n");
  EXPECT_TRUE(revealed_.empty());
  EXPECT_TRUE(controller_->IsWindowVisible());

  // The obstacle moves from the desktop to the temporary folder, so now making a new archive fails
  // and copying works. The one alert below comes from the first step.
  fs::remove(Desktop());
  auto sources = SSupportDocumentsController::CurrentSources();
  sources.temporaryFolder = temporary_.Write("not-a-folder", "");
  SSupportDocumentsController::SetSources(sources);
  alerts_.clear();
  Archive();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].informative, "Try again.");
  // A failed attempt must not clear the path of the earlier archive, as it is the only way back to
  // the gathered files.
  EXPECT_EQ(controller_->archivePath_(), archive);
  EXPECT_EQ(revealed_, std::vector<std::string>{Zell::DWorkspace::FileAddress(DesktopCopy())});
  EXPECT_EQ(File(DesktopCopy(), Base() + " SystemLog.txt"), "1 kernel: started\n");
  EXPECT_FALSE(controller_->IsWindowVisible());
  // Only the blocking file is left, so the archive has gone together with the fresh folder that
  // held it.
  EXPECT_EQ(Names(temporary_.Path()), std::vector<std::string>{"not-a-folder"});
}

TEST_F(SupportDocumentsTest, NoLinkOnTheDesktopIsFollowed) {
  Open();
  tavrel::test::TemporaryFolder elsewhere("tavrel-support-elsewhere");
  const std::string target = elsewhere.Write("target.txt", "untouched");
  fs::create_directories(Desktop());
  // A link at the copy's own name: refused.
  fs::create_directory_symlink(elsewhere.Path(), DesktopCopy());
  Archive();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].title, "Error");
  // Nothing was written through the link into the folder it points to.
  EXPECT_EQ(Names(elsewhere.Path()), std::vector<std::string>{"target.txt"});
  EXPECT_TRUE(revealed_.empty());
  EXPECT_TRUE(controller_->IsWindowVisible());

  // A link at a file's name in a folder already there: replaced, never written through.
  fs::remove(DesktopCopy());
  // Now a real folder stands at the copy's name, which is allowed: the files are put into it, and
  // only the link at one file's name is an obstacle.
  fs::create_directories(DesktopCopy());
  const std::string name = Base() + " SystemLog.txt";
  fs::create_symlink(target, DesktopCopy() + "/" + name);
  alerts_.clear();
  Archive();
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].message;
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(target), "untouched");
  EXPECT_FALSE(fs::is_symlink(DesktopCopy() + "/" + name));
  EXPECT_EQ(File(DesktopCopy(), name), "1 kernel: started\n");
  // Only the second command revealed anything; the refused one added nothing.
  EXPECT_EQ(revealed_.size(), 1u);
}

TEST_F(SupportDocumentsTest, WhatIsPlantedInTheTemporaryFolderUnderTheArchivesNameIsNeverUsed) {
  Open();
  tavrel::test::TemporaryFolder elsewhere("tavrel-support-elsewhere");
  // The archive's name can be worked out beforehand from the case number and the time, so
  // something may already stand there. The fresh folder in between is what keeps the archive away
  // from it.
  const std::string planted = temporary_.At(Base() + " Support Files");
  fs::create_directory_symlink(elsewhere.Path(), planted);
  ASSERT_TRUE(controller_->CreateFileArchive());
  EXPECT_NE(controller_->archivePath_(), planted);
  EXPECT_TRUE(Names(elsewhere.Path()).empty());
  EXPECT_EQ(Names(controller_->archivePath_()).size(), 6u);
}

TEST_F(SupportDocumentsTest, TheApplicationControllerKeepsOneUntilItsWindowCloses) {
  app_->ShowSupportDocuments();
  auto first = app_->SupportDocumentsController();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_FALSE(first->applicationProfile_().empty());
  // No new program run after the second call means that nothing was collected again.
  const size_t runs = ran_.size();
  // Only brought to the front: nothing is collected again.
  app_->ShowSupportDocuments();
  EXPECT_EQ(app_->SupportDocumentsController(), first);
  EXPECT_EQ(ran_.size(), runs);

  first->TryToClose();
  EXPECT_FALSE(app_->SupportDocumentsController());
  app_->ShowSupportDocuments();
  auto second = app_->SupportDocumentsController();
  ASSERT_TRUE(second);
  // The test still holds the first controller, so its address cannot have been used again and the
  // comparison is sound.
  EXPECT_NE(second, first);
  EXPECT_GT(ran_.size(), runs);
  second->TryToClose();
  // These two were made by the application and are not the fixture's controller_, so TearDown
  // would not take them out of the application's list.
  Zell::DApp()->RemoveWindowController(first);
  Zell::DApp()->RemoveWindowController(second);
}

TEST_F(SupportDocumentsTest, ASecondGatherCommandCollectsNothingAgain) {
  // The command can be looked up only once the application has registered its commands.
  app_->RegisterCommands();
  auto command = app_->FindCommand("cmd_gather_support_documents");
  ASSERT_TRUE(command);
  EXPECT_TRUE(command->CanExecute());
  command->Execute(nullptr);
  auto shown = app_->SupportDocumentsController();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->IsWindowVisible());
  const size_t runs = ran_.size();
  // Shows that the first command did collect; otherwise the equal counts below would prove
  // nothing.
  EXPECT_GT(runs, 0u);
  command->Execute(nullptr);
  EXPECT_EQ(app_->SupportDocumentsController(), shown);
  EXPECT_EQ(ran_.size(), runs);
  shown->TryToClose();
  Zell::DApp()->RemoveWindowController(shown);
}

// The other files as the window adds and takes them off: its "Add Files..." button runs the
// several-files open panel (answered by the test) and a drop on the window brings files too; only
// regular files are taken, each once; the "Remove" button is enabled while files are selected and
// takes those off. The list of the window shows what the archive will get, and gets.
class SupportDocumentsWindowTest : public SupportDocumentsTest {
 protected:
  void SetUp() override {
    SupportDocumentsTest::SetUp();
    // Each request takes the next answer from the front of answers_. When none is left, or the
    // next one is empty, the panel counts as cancelled. The kind is noted in either case, so
    // asked_ counts cancelled panels too.
    previousScript_ = Zell::DFilePanel::SetDialogScript([this](const Zell::DFilePanelRequest& request) {
      asked_.push_back(request.kind);
      Zell::DFilePanelAnswer answer;
      if (answers_.empty()) return answer;  // cancelled
      answer.paths = answers_.front();
      answer.confirmed = !answer.paths.empty();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  // The script points to this fixture, so it is replaced before the base class takes the rest
  // down.
  void TearDown() override {
    Zell::DFilePanel::SetDialogScript(previousScript_);
    SupportDocumentsTest::TearDown();
  }

  std::shared_ptr<Zell::DButton> Button(const char* name) const {
    return Zell::DCast<Zell::DButton>(controller_->FindViewByName(name));
  }
  // Clicks the button's widget as the user does; false without one.
  bool Click(const char* name) const {
    auto button = Button(name);
    if (!button || !button->Widget()) return false;
    button->Widget()->click();
    return true;
  }
  std::vector<std::string> Collected() const {
    std::vector<std::string> paths;
    for (const auto& file : controller_->otherFilesToCollect_()) paths.push_back(file->path_());
    return paths;
  }
  // The paths the window's list of other files shows, row by row, once it shows `rows`.
  std::vector<std::string> Shown(int rows) const {
    auto table = Zell::DCast<Zell::DTableView>(controller_->FindViewByName("OtherFileList"));
    // A value no path can equal, so a missing list shows up by name in the failed comparison
    // instead of looking like an empty one.
    if (!table || !table->Widget()) return {"<no list>"};
    // The result of the wait is not used: if the rows do not come, the paths found are returned
    // and the caller's comparison shows the difference.
    tavrel::test::WaitFor([&] { return table->Widget()->model()->rowCount() == rows; });
    std::vector<std::string> paths;
    for (const auto& cell : table->CellViews())
      if (auto path = cell->FindViewByName("FilePath")) paths.push_back(path->AsStringForKeyPath("Text"));
    return paths;
  }
  // Drops the files on the widget of the named view of the window, as the platform delivers a drop.
  bool DropOn(const char* name, const std::vector<std::string>& paths) const {
    // The result tells whether the window accepted the drop, so a refusal can be tested as well.
    // It is also false when the view is missing.
    auto view = Zell::DCast<Zell::DBaseView>(controller_->FindViewByName(name));
    if (!view || !view->Element()) return false;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    return tavrel::test::DropUrls(view->Element(), urls);
  }

  std::vector<std::vector<std::string>> answers_;
  std::vector<Zell::DFilePanelRequest::Kind> asked_;
  Zell::DFilePanel::DialogScript previousScript_;
};

TEST_F(SupportDocumentsWindowTest, TheAddFilesPanelAddsEachChosenFileOnce) {
  // The second file has a space in its name, so the archive at the end also shows that names are
  // kept as they are.
  const std::string notes = home_.Write("a/notes.txt", "notes");
  const std::string log = home_.Write("b/run 1.log", "log");
  Open();
  // A folder, a missing file and a repeat are passed over.
  answers_ = {{notes, home_.At("a"), home_.At("missing.txt"), notes}, {log, notes}};
  ASSERT_TRUE(Click("AddFilesButton"));
  EXPECT_EQ(asked_, std::vector<Zell::DFilePanelRequest::Kind>{Zell::DFilePanelRequest::Kind::kOpenFiles});
  EXPECT_EQ(Collected(), std::vector<std::string>{notes});
  ASSERT_TRUE(Click("AddFilesButton"));
  // The second answer repeats the notes, which are on the list from the first, so a repeat is
  // caught across panels and not just within one.
  EXPECT_EQ(Collected(), (std::vector<std::string>{notes, log}));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{notes, log}));
  // A cancelled panel changes nothing.
  ASSERT_TRUE(Click("AddFilesButton"));
  // The third click found no answer left and was cancelled, yet the panel was opened.
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_EQ(Collected(), (std::vector<std::string>{notes, log}));

  ASSERT_TRUE(controller_->CreateFileArchive());
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].message;
  EXPECT_EQ(File(controller_->archivePath_(), "notes.txt"), "notes");
  EXPECT_EQ(File(controller_->archivePath_(), "run 1.log"), "log");
}

TEST_F(SupportDocumentsWindowTest, FilesDroppedOnTheWindowJoinTheOtherFiles) {
  const std::string first = home_.Write("drop/first.txt", "first");
  // A name with a letter outside ASCII and a space, both of which are escaped in the address a
  // drop carries and must come back unchanged.
  const std::string second = home_.Write("drop/Caf\u00e9 second.txt", "second");
  Open();
  // Anywhere on the window: on the list itself, and on the heading.
  EXPECT_TRUE(DropOn("OtherFileList", {first, home_.At("drop")}));
  EXPECT_EQ(Collected(), std::vector<std::string>{first});
  EXPECT_TRUE(DropOn("Heading", {second, first}));
  EXPECT_EQ(Collected(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{first, second}));
  // A drop with no new file is refused and changes nothing.
  EXPECT_FALSE(DropOn("Content", {first, home_.At("drop")}));
  EXPECT_EQ(Collected(), (std::vector<std::string>{first, second}));
}

TEST_F(SupportDocumentsWindowTest, RemoveTakesTheSelectedFilesOffTheList) {
  const std::string a = home_.Write("a.txt", "a"), b = home_.Write("b.txt", "b"), c = home_.Write("c.txt", "c");
  Open();
  AddOtherFiles({a, b, c});
  ASSERT_TRUE(Button("RemoveFilesButton"));
  EXPECT_FALSE(Button("RemoveFilesButton")->enabled_()) << "enabled with nothing selected";
  // The user selects the second row.
  auto table = Zell::DCast<Zell::DTableView>(controller_->FindViewByName("OtherFileList"));
  ASSERT_TRUE(table && table->Widget());
  // The rows have to be in the model first, or the index of the second row below would be invalid
  // and select nothing.
  ASSERT_EQ(Shown(3).size(), 3u);
  // Rows count from 0, so this is b.
  table->Widget()->setCurrentIndex(table->Widget()->model()->index(1, 0));
  ASSERT_EQ(controller_->otherFilesController_()->selectionCount(), 1);
  EXPECT_TRUE(Button("RemoveFilesButton")->enabled_());
  ASSERT_TRUE(Click("RemoveFilesButton"));
  EXPECT_EQ(Collected(), (std::vector<std::string>{a, c}));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{a, c}));
  ASSERT_TRUE(controller_->CreateFileArchive());
  // The six own files plus a and c. Making the archive directly leaves the window open, so the
  // test can go on using its buttons.
  EXPECT_EQ(Names(controller_->archivePath_()).size(), 8u);
  EXPECT_FALSE(fs::exists(controller_->archivePath_() + "/b.txt"));

  // The selection stays on its row, now the next file's; once that goes too, nothing is selected.
  ASSERT_EQ(controller_->otherFilesController_()->selectionCount(), 1);
  // The first selected object is now c, which moved up from the third row to the second. Removing
  // it leaves no row at that place, and so no selection and a disabled button.
  EXPECT_EQ(controller_->otherFilesController_()->SelectedObjectByIndex(0), controller_->otherFilesToCollect_()[1]);
  EXPECT_TRUE(Button("RemoveFilesButton")->enabled_());
  ASSERT_TRUE(Click("RemoveFilesButton"));
  EXPECT_EQ(Collected(), std::vector<std::string>{a});
  EXPECT_EQ(Shown(1), std::vector<std::string>{a});
  EXPECT_FALSE(Button("RemoveFilesButton")->enabled_()) << "enabled with nothing selected";
}

}  // namespace
