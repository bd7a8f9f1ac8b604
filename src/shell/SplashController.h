#pragma once
// The welcome window's controller: the window shown while no document is open, listing the recent
// files (newest first) with their thumbnails, with commands to open them, to open another file and
// to open three pages of the maker's web site. The list follows the application's recent list at
// every "DocumentAdded" and "RecentListCleared", also while the window is hidden.
//
// Threads: everything runs on the UI thread except the thumbnail worker, which takes paths from the
// queue (the only state the two share, guarded by queueMutex_), reads each file and posts what it
// found back to the UI thread with a weak reference to this controller. Stopping the worker joins
// it after it has read every queued file; the application controller stops it on the UI thread
// before it lets this controller go, so the last reference never ends on the worker.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controller/DWindowController.h"
#include "app/thread/DWorkerThread.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/util/DDataController.h"
#include "mox/base/RObject.h"
#include "shell/RecentItem.h"

namespace Quillmarsh::Mox {
class CAssetReader2;
class CAssetVideoDecompressor;
class CVideoSample;
}  // namespace Quillmarsh::Mox

class SAppController;
struct ThumbnailFrame;

class SplashController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "Splash";
  static constexpr const char* kRecentItemController = "RecentItemController";
  static constexpr const char* kShowIntroVideoCommand = "cmd_show_intro_video";
  static constexpr const char* kShowUserGuideCommand = "cmd_show_user_guide";
  static constexpr const char* kShowWebsiteCommand = "cmd_show_website";
  static constexpr const char* kOpenOtherCommand = "cmd_open_other";
  static constexpr const char* kOpenRecentCommand = "cmd_open_recent";
  static constexpr const char* kCancelCommand = "cmd_splash_cancel";
  static constexpr const char* kDoubleClickCommand = "cmd_splash_double_click";
  static constexpr const char* kCloseCommand = "cmd_close";

  // --- Thumbnails ---
  // Reads per file at most; a frame is tested for plainness at reads 1, 16, 31, 46 and 61.
  static constexpr int kMostReads = 75;
  static constexpr int kTestEvery = 15;
  // The wait after the decoder answers that no frame is available yet; it counts as a read.
  static constexpr int kNotYetAvailableWaitMs = 100;
  // A frame is plain unless the sample variance of each of its blue, green and red values over the
  // test block is above this.
  static constexpr double kLeastVariance = 20.0;
  // The thumbnail's display width; its height follows its proportions.
  static constexpr double kThumbnailWidth = 70.0;

  SplashController();
  // Stops the worker (without waiting when the last reference ends on the worker itself).
  ~SplashController() override;

  // Builds the window from "Splash", hidden, titled "Tavrel" and centred on its first show only.
  // Without the template the controller has no window but still lists and loads.
  void LoadWindow() override;
  // "Closing", then the worker stops for good once it has read the queued files.
  void WindowClosing() override;
  // The base, the commands, the observers of the recent list, the worker and the first list.
  void SetWindow(std::shared_ptr<Zell::DWindowBase> window) override;

  // A new list from the application's recent list: each path keeps its item, a new path gets an
  // item and is queued for a thumbnail. The worker is signalled and the newest item selected.
  void RefreshRecents();
  // The paths the list shows, newest first: the application's recent list.
  virtual std::vector<std::string> RecentPaths() const;
  // The item made for exactly this path (byte for byte), or empty.
  std::shared_ptr<RecentItem> FindRecentItem(const std::string& path) const;
  // Opens the selected items in selection order; the welcome window is left as it is.
  void OpenSelectedRecents();
  // Opens the path as a document through the application controller.
  void OpenRecentPath(const std::string& path);

  // The application controller this one works for: the one that made it, else the application's.
  void SetAppController(std::weak_ptr<SAppController> controller) { appController_ = std::move(controller); }
  std::shared_ptr<SAppController> AppController() const;
  // Stops the worker and waits until it has read the queued files and ended (UI thread).
  void StopThumbnailWorker();
  bool IsThumbnailWorkerRunning() const { return worker_.IsRunning(); }

  // What hands the worker's results to the UI thread: empty for the application's queue. Returns
  // the poster in force before; tests whose Qt application came before the framework's (which then
  // has no queue) give one of their own. Any thread may post.
  using ResultPoster = std::function<void(std::function<void()>)>;
  static ResultPoster SetResultPoster(ResultPoster poster);
  static void PostResult(std::function<void()> function);

  // --- Thumbnails: the worker's side ---
  // Takes paths from the queue, one at a time, until it is empty, and reads each.
  virtual void DrainThumbnailQueue();
  // Reads one file and posts its thumbnail frame, or the audio-only placeholder, to the UI thread;
  // a file that yields neither posts nothing.
  virtual void LoadOneAsset(const std::string& path);
  // The decoder of the file's first video, on one thread: a thumbnail needs one frame, not speed.
  virtual Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetVideoDecompressor> CreateThumbnailDecoder(
      Quillmarsh::Mox::CAssetReader2& reader);
  // True when the frame should be passed over: it has no packed pixels, or over the block from an
  // eighth to a quarter of its width and height one of its colour channels hardly varies. The block
  // lies within the frame's own pixels whatever size the decoder declared.
  static bool IsPlainFrame(Quillmarsh::Mox::CVideoSample* frame, int32_t width, int32_t height);

  // --- Thumbnails: the UI thread's side ---
  // The frame deinterlaced, cut to its clean aperture and scaled to square pixels, as the "Image"
  // of the file's items; nothing when the controller has gone.
  static void MakeThumbnail(const ThumbnailFrame& result);
  // Sets the image on every item of the current list whose path is the path.
  void SetImageForPath(const std::string& path, std::shared_ptr<Zell::DObject> image);

  // Replaced by a new data controller at every refresh.
  Zell::DPropertyObjectT<Zell::DDataController> recentItemController_{this, kRecentItemController};

 private:
  // The audio-only placeholder for the file's items.
  void ShowAudioOnly(const std::string& path);

  // Every item made, in the order made; never shrinks.
  std::vector<std::shared_ptr<RecentItem>> items_;
  std::mutex queueMutex_;
  std::list<std::string> queue_;  // guarded by queueMutex_
  std::weak_ptr<SAppController> appController_;
  // Set before the worker starts, read by it.
  std::weak_ptr<SplashController> self_;
  bool loaded_ = false;
  // Last: destroyed first, so the thread has ended before the queue goes.
  Zell::DWorkerThread worker_;
};
