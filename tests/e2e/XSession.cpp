/*
 * Runs a private X server with a window manager for one test and drives the two from outside.
 * Windows, keys and the pointer go through short-lived command-line tools whose printed text is
 * parsed here, while pictures and the click on arrival use one xcb connection kept by the session.
 * The constructor has to learn the display number first, because the tools and that connection
 * both find the server through it. Actions that take effect later, such as focusing or moving a
 * window, are followed by a polled wait, and a wait that runs out becomes a test failure with a
 * screenshot.
 */
#include "e2e/XSession.h"

#include <gtest/gtest.h>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/Pictures.h"

namespace tavrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks, both in WaitUntil and while the constructor waits for the window
// manager.
constexpr std::chrono::milliseconds kPoll{50};

// Reads one decimal id a line, as xdotool prints them, and skips blank lines. Empty output gives
// an empty list, which callers take as "no such window".
std::vector<WindowId> ParseIds(const std::string& text) {
  std::vector<WindowId> ids;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) ids.push_back(std::strtoul(line.c_str(), nullptr, 10));
  return ids;
}

// The number after "label" in xwininfo's output.
std::optional<int> Field(const std::string& text, const std::string& label) {
  // The first match counts and case matters, so "Width:" is not found inside "Border width:". atoi
  // skips the spaces after the label and keeps a minus sign, so a window partly off the left edge
  // can give -5.
  const auto at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(text.c_str() + at + label.size());
}

// xprop and xwininfo are given the id in this form: window 4194307 becomes "0x400003".
std::string Hex(WindowId window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

}  // namespace

// Returns early at the first step that fails, leaving the reason in error_, so Ready() has to be
// checked before the session is used. The destructor copes with a session that got only part of
// the way.
XSession::XSession(std::string screenshotFolder, QSize screen)
    : screenshotFolder_(std::move(screenshotFolder)), screen_(screen) {
  std::error_code ignored;
  std::filesystem::create_directories(screenshotFolder_, ignored);
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char pattern[] = "/tmp/tavrel-e2e-wm-XXXXXX";
  if (mkdtemp(pattern)) home_ = pattern;

  // The server writes its display number to the descriptor once it accepts clients.
  int ready[2];
  // Close-on-exec keeps programs started later from inheriting the pipe's ends; the server gets
  // its end through passedFd instead.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  ChildProcess::Options options;
  options.logFile = screenshotFolder_ + "/xvfb.log";
  options.passedFd = ready[1];
  // Has to be the same number as the one after -displayfd in the command below.
  options.passedFdNumber = 3;
  // A key repeats only after it has been down for 3 s: on a busy machine xdotool's release of a tap
  // may come late, and a tap the server repeats reaches the program as a hold.
  server_ = ChildProcess({"Xvfb", "-displayfd", "3", "-screen", "0",
                          std::to_string(screen_.width()) + "x" + std::to_string(screen_.height()) + "x24", "-nolisten",
                          "tcp", "-noreset", "-ardelay", "3000"},
                         options);
  // With this copy closed, the read below reports end of file once no process holds the writing
  // end, instead of blocking after the server has died.
  close(ready[1]);
  std::string number;
  const auto deadline = Clock::now() + kWait;
  // The number may come in pieces, so only the line break marks it as complete: "9" and then "9\n"
  // is display 99, not 9.
  while (server_.Started() && number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd fd{ready[0], POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop notice a server that has exited without sitting
    // out the whole time limit.
    if (poll(&fd, 1, 100) <= 0) {
      if (!server_.Running()) break;
      continue;
    }
    char buffer[16];
    const ssize_t count = read(ready[0], buffer, sizeof buffer);
    if (count <= 0) break;
    number.append(buffer, size_t(count));
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not report a display (see " + options.logFile + ")";
    return;
  }
  // "99\n" becomes ":99". From here on DisplayEnvironment() names the new server, so nothing that
  // needs the display may be started earlier.
  display_ = ":" + number.substr(0, number.find('\n'));

  ChildProcess::Options wm;
  wm.logFile = screenshotFolder_ + "/openbox.log";
  wm.environment = DisplayEnvironment();
  // A home of its own keeps the user's openbox settings and cache out of the test, so that frames
  // and key bindings don't depend on the account that runs it.
  wm.environment["HOME"] = home_;
  wm.environment["XDG_CONFIG_HOME"] = home_ + "/config";
  wm.environment["XDG_CACHE_HOME"] = home_ + "/cache";
  windowManager_ = ChildProcess({"openbox", "--sm-disable"}, wm);
  // The window manager is at work once it names its check window on the root.
  const auto managed = Clock::now() + kWait;
  while (true) {
    const CommandResult check = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    if (check.out.find("window id #") != std::string::npos) break;
    if (!windowManager_.Running() || Clock::now() > managed) {
      error_ = "openbox did not start on " + display_ + " (see " + wm.logFile + ")";
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

// The connection is closed while its server is still there, and the window manager is stopped
// before the server it depends on. The home folder goes last, when the window manager has no more
// use for it.
XSession::~XSession() {
  if (connection_) xcb_disconnect(connection_);
  windowManager_.Stop();
  server_.Stop();
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

Environment XSession::DisplayEnvironment() const { return {{"DISPLAY", display_}}; }

// Adds no test failure itself: callers look at the result, and some treat a failed command as an
// ordinary answer.
CommandResult XSession::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  return RunCommand(argv, DisplayEnvironment(), timeout);
}

// The condition is tried at least once, even with a timeout of zero. It runs on the calling thread
// and may be called many times, so it should only look and not act.
bool XSession::WaitUntil(const std::function<bool()>& condition, const std::string& what,
                         std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) {
      // One last look after the deadline: on a busy machine the sleep or the condition itself may
      // have used up the time while the awaited thing happened.
      if (condition()) return true;
      const std::string shot = KeepScreenshot("timeout");
      ADD_FAILURE() << what << " did not happen within " << timeout.count()
                    << " ms (screenshot: " << (shot.empty() ? std::string("none could be taken") : shot) << ")";
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

// Uses Run and not Xdotool, because xdotool search exits with an error when nothing matches, and
// an empty result must not fail the test while a wait is still polling.
std::vector<WindowId> XSession::Search(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ParseIds(Run(argv).out);
}

std::vector<WindowId> XSession::FindWindows(const std::string& title) {
  // The title is a regular expression to xdotool: matched whole, its special characters escaped.
  std::string pattern = "^";
  // "Export Movie..." becomes "^Export Movie\.\.\.$". Without the anchors a longer title
  // containing this one would match too.
  for (char c : title) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  pattern += "$";
  return Search({"--name", pattern});
}

std::vector<WindowId> XSession::WindowsOfProcess(pid_t pid) { return Search({"--pid", std::to_string(pid)}); }

std::optional<WindowId> XSession::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  std::optional<WindowId> found;
  WaitUntil(
      [&] {
        const auto windows = FindWindows(title);
        if (!windows.empty()) found = windows.back();
        return found.has_value();
      },
      "a window titled \"" + title + "\"", timeout);
  return found;
}

std::optional<WindowId> XSession::WaitForWindowOfProcess(pid_t pid, const std::string& title,
                                                         std::chrono::milliseconds timeout) {
  // The same window in two looks in a row: Qt makes a new platform window when a shown window's
  // flags change, and the first may go at once.
  std::optional<WindowId> found, seen;
  // If the looks see A, B, B, the third returns B. A look that finds nothing clears `seen`, so a
  // window that vanishes and returns has to last two looks again.
  WaitUntil(
      [&] {
        std::optional<WindowId> now;
        for (WindowId window : WindowsOfProcess(pid)) {
          if (!title.empty() && Title(window) != title) continue;
          // This also drops a window that closed since the search, since its geometry comes back
          // empty with a width of 0.
          if (ClientGeometry(window).width() <= 1) continue;  // Qt's hidden helper windows
          now = window;
          break;
        }
        if (now && now == seen) found = now;
        seen = now;
        return found.has_value();
      },
      "a window of process " + std::to_string(pid) + (title.empty() ? "" : " titled \"" + title + "\""), timeout);
  return found;
}

// The line end is removed because WaitForWindowOfProcess compares the title exactly.
std::string XSession::Title(WindowId window) {
  std::string title = Run({"xdotool", "getwindowname", std::to_string(window)}).out;
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  return title;
}

QRect XSession::LargestWindowOfProcess(pid_t pid) {
  QRect largest;
  for (WindowId window : WindowsOfProcess(pid)) {
    const QRect client = ClientGeometry(window);
    // Only a strictly larger area replaces the current one, so the first of two equal windows is
    // kept.
    if (client.width() * client.height() > largest.width() * largest.height()) largest = client;
  }
  return largest;
}

QRect XSession::ClientGeometry(WindowId window) {
  const CommandResult info = Run({"xwininfo", "-id", Hex(window)});
  const auto x = Field(info.out, "Absolute upper-left X:");
  const auto y = Field(info.out, "Absolute upper-left Y:");
  const auto width = Field(info.out, "Width:");
  const auto height = Field(info.out, "Height:");
  // A window may close between being found and being asked about; a missing field then gives an
  // empty rectangle instead of a half-filled one.
  if (!info.Ok() || !x || !y || !width || !height) return {};
  return QRect(*x, *y, *width, *height);
}

// All zeros when the property is missing or does not hold four numbers, which makes FrameGeometry
// equal the client area.
FrameExtents XSession::Extents(WindowId window) {
  // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 23, 4": left, right, top, bottom.
  const CommandResult property = Run({"xprop", "-id", Hex(window), "_NET_FRAME_EXTENTS"});
  const auto equals = property.out.find('=');
  FrameExtents extents;
  if (!property.Ok() || equals == std::string::npos) return extents;
  int values[4] = {0, 0, 0, 0};
  if (std::sscanf(property.out.c_str() + equals + 1, " %d, %d, %d, %d", &values[0], &values[1], &values[2],
                  &values[3]) == 4)
    extents = {values[0], values[1], values[2], values[3]};
  return extents;
}

QRect XSession::FrameGeometry(WindowId window) {
  const QRect client = ClientGeometry(window);
  if (client.isEmpty()) return client;
  const FrameExtents e = Extents(window);
  // A client of 640x480 at (100, 100) with extents 1, 1, 23, 4 gives a frame of 642x507 at (99,
  // 77).
  return client.adjusted(-e.left, -e.top, e.right, e.bottom);
}

WindowId XSession::FocusedWindow() {
  const auto ids = ParseIds(Run({"xdotool", "getwindowfocus"}).out);
  return ids.empty() ? 0 : ids.front();
}

bool XSession::Activate(WindowId window) {
  Xdotool({"windowactivate", std::to_string(window)});
  // The command's own result is not used: the focus arriving decides, since the window manager
  // acts on the request in its own time.
  return WaitUntil([&] { return FocusedWindow() == window; }, "the focus on window " + Hex(window));
}

bool XSession::Move(WindowId window, QPoint topLeft) {
  if (!Xdotool({"windowmove", std::to_string(window), std::to_string(topLeft.x()), std::to_string(topLeft.y())}))
    return false;
  // The window's gravity tells the window manager which corner goes there: the client's for Qt's.
  return WaitUntil(
      [&] { return FrameGeometry(window).topLeft() == topLeft || ClientGeometry(window).topLeft() == topLeft; },
      "window " + Hex(window) + " moving to " + std::to_string(topLeft.x()) + "," + std::to_string(topLeft.y()));
}

bool XSession::Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const CommandResult result = Run(argv);
  if (!result.Ok()) ADD_FAILURE() << CommandText(argv) << " failed: " << result.err;
  return result.Ok();
}

// Modifiers held through KeyDown are lifted for the tap, so a shortcut is written as one name,
// "ctrl+w". KeyDown and KeyUp leave modifiers alone and have to be paired by the caller.
void XSession::Key(const std::string& keysym) { Xdotool({"key", "--clearmodifiers", keysym}); }
void XSession::KeyDown(const std::string& keysym) { Xdotool({"keydown", keysym}); }
void XSession::KeyUp(const std::string& keysym) { Xdotool({"keyup", keysym}); }

void XSession::MoveMouse(QPoint point) {
  // --sync waits for the pointer to move, which it never does when it is there already.
  if (MousePosition() == point) return;
  Xdotool({"mousemove", "--sync", std::to_string(point.x()), std::to_string(point.y())});
}

void XSession::Click(QPoint point, int button) {
  MoveMouse(point);
  Xdotool({"click", std::to_string(button)});
}

void XSession::ButtonDown(int button) { Xdotool({"mousedown", std::to_string(button)}); }
void XSession::ButtonUp(int button) { Xdotool({"mouseup", std::to_string(button)}); }

namespace {

// XTest's FakeInput request, sent raw: the machine has the extension but not its client library.
xcb_extension_t xtestExtension = {"XTEST", 0};
constexpr uint8_t kFakeInput = 2;
constexpr uint8_t kButtonPress = 4, kButtonRelease = 5, kMotionNotify = 6;

// Laid out byte for byte as the request travels, padding included, so fields may not be reordered
// or resized. xcb fills in the two opcodes as well as the length.
struct FakeInputRequest {
  uint8_t major = 0, minor = 0;
  uint16_t length = 0;  // filled in by xcb
  uint8_t type = 0, detail = 0;
  uint8_t pad0[2] = {};
  uint32_t time = 0;  // CurrentTime
  uint32_t root = 0;
  uint8_t pad1[8] = {};
  int16_t rootX = 0, rootY = 0;
  uint8_t pad2[7] = {};
  uint8_t deviceId = 0;
};
// Requests are counted in units of four bytes, and this one is nine of them.
static_assert(sizeof(FakeInputRequest) == 36);

void FakeInput(xcb_connection_t* connection, uint32_t root, uint8_t type, uint8_t detail, QPoint at = {}) {
  FakeInputRequest request;
  request.type = type;
  request.detail = detail;
  request.root = root;
  request.rootX = int16_t(at.x());
  request.rootY = int16_t(at.y());
  static const xcb_protocol_request_t kind = {1, &xtestExtension, kFakeInput, 1};
  // xcb_send_request uses the two entries before the one it is given for itself, so the request
  // sits in the third and the call passes parts + 2.
  iovec parts[3];
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_send_request(connection, 0, parts + 2, &kind);
}

}  // namespace

bool XSession::ClickOnArrival(QPoint point, int button) {
  xcb_connection_t* connection = Connection();
  const xcb_query_extension_reply_t* xtest = connection ? xcb_get_extension_data(connection, &xtestExtension) : nullptr;
  if (!xtest || !xtest->present) {
    ADD_FAILURE() << "no XTest on " << display_;
    return false;
  }
  const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // For a motion, detail 0 means that the coordinates are absolute positions on the root window.
  FakeInput(connection, root, kMotionNotify, 0, point);
  FakeInput(connection, root, kButtonPress, uint8_t(button));
  // Move and press leave together here; the release stays in the buffer until the round trip below
  // sends it.
  xcb_flush(connection);
  FakeInput(connection, root, kButtonRelease, uint8_t(button));
  // A round trip: the server has taken all three when the answer comes.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return true;
}

QPoint XSession::MousePosition() {
  // "x:12 y:34 screen:0 window:567"
  const std::string out = Run({"xdotool", "getmouselocation"}).out;
  int x = 0, y = 0;
  std::sscanf(out.c_str(), "x:%d y:%d", &x, &y);
  return QPoint(x, y);
}

xcb_connection_t* XSession::Connection() {
  if (connection_ || display_.empty()) return connection_;
  xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, and that has to be disconnected too. The
  // failure is not remembered, so the next call tries again.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  connection_ = connection;
  return connection_;
}

QImage XSession::GrabScreen() { return GrabRegion(QRect(QPoint(0, 0), screen_)); }

QImage XSession::GrabWindow(WindowId window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return {};
  // The size is asked for at each grab because the window may have been resized, and a window that
  // is gone gives a null image.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window)), nullptr);
  if (!geometry) return {};
  const QSize size(geometry->width, geometry->height);
  std::free(geometry);
  return GetImage(xcb_window_t(window), QRect(QPoint(0, 0), size));
}

QImage XSession::GrabRegion(const QRect& region) {
  // The server refuses an area that reaches outside the root. On a 1920 wide screen, a region 200
  // wide starting at x 1800 is cut to 120.
  const QRect area = region.intersected(QRect(QPoint(0, 0), screen_));
  xcb_connection_t* connection = Connection();
  if (area.isEmpty() || !connection) return {};
  return GetImage(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, area);
}

QImage XSession::GetImage(uint32_t drawable, const QRect& area) {
  xcb_connection_t* connection = Connection();
  if (area.isEmpty() || !connection) return {};
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(drawable), int16_t(area.x()),
                    int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
      nullptr);
  QImage image;
  // The server's depth of 24 (and a window's of 32) comes as 32 bits a pixel, blue in the lowest byte of each.
  const bool bgrx = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // Any other pixel layout, or a reply too short for the area, leaves the image null, so the loop
  // below cannot read past the data.
  if (reply && bgrx && (reply->depth == 24 || reply->depth == 32) &&
      xcb_get_image_data_length(reply) >= area.width() * area.height() * 4) {
    image = QImage(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < area.height(); ++y) {
      const uint8_t* p = data + size_t(y) * size_t(area.width()) * 4;
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The bytes 10, 20, 30 are blue, green and red, and become qRgb(30, 20, 10); the fourth byte
      // is ignored.
      for (int x = 0; x < area.width(); ++x, p += 4) out[x] = qRgb(p[2], p[1], p[0]);
    }
  }
  std::free(reply);
  return image;
}

std::string XSession::KeepScreenshot(const std::string& name, const QImage& picture) {
  const QImage image = picture.isNull() ? GrabScreen() : picture;
  if (image.isNull()) return {};
  std::error_code ignored;
  std::filesystem::create_directories(screenshotFolder_, ignored);
  char prefix[16];
  // The counter keeps the pictures in the order they were taken and stops equal names from
  // overwriting each other: a third picture named "timeout" is saved as "03-timeout.png".
  std::snprintf(prefix, sizeof prefix, "%02d-", ++screenshots_);
  const std::string path = screenshotFolder_ + "/" + prefix + name + ".png";
  return image.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

}  // namespace tavrel::e2e
