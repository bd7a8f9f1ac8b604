#pragma once
// One test's X server: an Xvfb of its own (-displayfd, 1920x1080x24 unless given a size, -nolisten
// tcp) with openbox as its window manager, and what a test does with it: find windows by title or
// process (waiting at most 10 s), read their geometry and frame extents, send keys and pointer input
// through XTest (xdotool), grab the screen or a window (GetImage) into a QImage, and keep screenshots. A
// failed wait keeps a screenshot and says where. Any one thread at a time.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Process.h"

struct xcb_connection_t;

namespace tavrel::e2e {

using WindowId = unsigned long;

// The left, right, top and bottom widths of the frame the window manager draws (_NET_FRAME_EXTENTS).
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class XSession {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  static constexpr std::chrono::milliseconds kWait{10000};

  // Starts the server and the window manager, waiting for both; Error() says what failed. The
  // screenshots go to `screenshotFolder` (made when the first is kept).
  explicit XSession(std::string screenshotFolder, QSize screen = QSize(kWidth, kHeight));
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // ":N".
  const std::string& Display() const { return display_; }
  // DISPLAY for the commands and programs started on this server.
  Environment DisplayEnvironment() const;

  // --- Waiting ---
  // Polls the condition every 50 ms until it holds or `timeout` has passed; on a time-out keeps a
  // screenshot and adds a test failure that says `what` did not happen, with the screenshot's path.
  bool WaitUntil(const std::function<bool()>& condition, const std::string& what,
                 std::chrono::milliseconds timeout = kWait);
  // A shown (mapped) window whose title is exactly `title`; nullopt (and a failure) after the wait.
  std::optional<WindowId> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = kWait);
  // The first shown window of the process (its _NET_WM_PID), optionally with that title, once it
  // has lasted a poll. Qt replaces a window's X window when its flags change (full screen does):
  // look the window up again after such a change.
  std::optional<WindowId> WaitForWindowOfProcess(pid_t pid, const std::string& title = {},
                                                 std::chrono::milliseconds timeout = kWait);

  // --- Windows ---
  // Shown windows whose title is exactly `title` (xdotool search), in stacking order.
  std::vector<WindowId> FindWindows(const std::string& title);
  std::vector<WindowId> WindowsOfProcess(pid_t pid);
  std::string Title(WindowId window);
  // The client area of the process's largest shown window; empty when it shows none.
  QRect LargestWindowOfProcess(pid_t pid);
  // The client area on the screen (xwininfo's absolute position and size); empty when unknown.
  QRect ClientGeometry(WindowId window);
  FrameExtents Extents(WindowId window);
  // The client area grown by the frame extents: the whole window with its title bar.
  QRect FrameGeometry(WindowId window);
  // The window that has the input focus (xdotool getwindowfocus); 0 for none.
  WindowId FocusedWindow();
  // Raises and focuses the window through the window manager and waits until it has the focus.
  bool Activate(WindowId window);
  // Moves the window to the screen point (xdotool windowmove) and waits for it: the window's gravity
  // tells the window manager whether its frame's or its client's corner goes there (the client's for
  // Qt's windows).
  bool Move(WindowId window, QPoint topLeft);

  // --- Input through XTest ---
  // A key by its X keysym name ("space", "Right", "F11", "Escape", "ctrl+w"), to the focused window.
  void Key(const std::string& keysym);
  void KeyDown(const std::string& keysym);
  void KeyUp(const std::string& keysym);
  // Pointer moves and buttons in screen coordinates (button 1 is the left one).
  void MoveMouse(QPoint point);
  void Click(QPoint point, int button = 1);
  void ButtonDown(int button = 1);
  void ButtonUp(int button = 1);
  // The pointer's move to the point and the button's press in one write to the server, so that the
  // press comes in the same instant as the pointer arrives (as `xdotool mousemove X Y click 1` does
  // without waiting for the move), then the release; false (with a failure) without XTest.
  bool ClickOnArrival(QPoint point, int button = 1);
  QPoint MousePosition();

  // --- Pictures ---
  // The whole screen as the X server shows it (GetImage on the root over a connection of the
  // session's own: quicker than a command, and it reads every window whatever its visual), at the
  // screen's size; null on failure.
  QImage GrabScreen();
  // What the X server holds for the window itself (GetImage on the window over the session's own
  // connection), without what covers it. Not xwd -id: where windows of other visuals are about, xwd
  // reads a window it can see drawn as black.
  QImage GrabWindow(WindowId window);
  // The part of the screen that the rectangle covers (clipped to the screen), grabbed alone.
  QImage GrabRegion(const QRect& region);
  // Saves the picture (a fresh screen grab when null) as "<name>.png" in the screenshot folder;
  // its path, or "" when it could not be written.
  std::string KeepScreenshot(const std::string& name, const QImage& picture = QImage());
  const std::string& ScreenshotFolder() const { return screenshotFolder_; }

  // Runs an X client with this server's DISPLAY to its end (at most 10 s).
  CommandResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kWait);

 private:
  std::vector<WindowId> Search(const std::vector<std::string>& arguments);
  // Runs xdotool with these arguments; a failure adds a test failure.
  bool Xdotool(const std::vector<std::string>& arguments);

  // The session's own connection, opened on the first grab; null when it cannot be had.
  xcb_connection_t* Connection();
  // The area of the drawable (a window, or the root) as an image; null on failure.
  QImage GetImage(uint32_t drawable, const QRect& area);

  std::string screenshotFolder_;
  QSize screen_;
  std::string error_;
  xcb_connection_t* connection_ = nullptr;
  std::string display_;
  std::string home_;  // the window manager's own configuration home
  ChildProcess server_;
  ChildProcess windowManager_;
  int screenshots_ = 0;
};

}  // namespace tavrel::e2e
