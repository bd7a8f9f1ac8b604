#pragma once
// The application object with its platform half: the Qt application, the main loop, the queue of
// functions posted to the UI thread and the shutdown rules. Qt's own quit-on-last-window-close is
// off: the loop ends on Shutdown, and, once a window controller has switched the mode, when the last
// open window (hidden ones count) has closed. A Qt application made before this object (a test
// program's) is taken up: its loop is the one Run runs and the posted functions reach, and it stays
// its maker's. UI thread only, except AsyncInvokeFunction.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application/DApplicationXp.h"

namespace Zell {

class DApplication : public DApplicationXp {
 public:
  enum class ShutdownMode { kExplicitShutdown, kLastWindowClose };

  // The process arguments, which the entry point passes before the first DApp(); copied as they
  // are, before anything parses them. Without them the program name alone is used.
  static void SetProcessArguments(int argc, char** argv);

  DApplication();
  ~DApplication() override;

  static constexpr const char* kRecentList = "RecentList";

  void Init() override;
  // Registers, then lets the loop end when the last window closes.
  void AddWindowController(std::shared_ptr<DWindowController> controller) override;
  // Puts the document's path at the top of the recent list, then registers it.
  void AddDocument(std::shared_ptr<DDocument> document) override;
  // From the preferences' "RecentList": its children's "Path", at most the maximum length.
  std::vector<std::string> RecentList() override;
  void ClearRecentList() override;
  void RemoveFromRecentList(const std::string& path) override;
  // The process's own arguments after the program, verbatim as bytes; Qt never sees them.
  std::vector<std::string> CommandLineArgs() override;
  // Returns at once (0) when shutdown was requested before the loop started. After the loop: the
  // queued functions are dropped, the singletons released, then the Qt application is destroyed
  // unless it was taken up.
  int Run() override;
  // Ends Run's loop. Before Run, a taken-up Qt application's loop is left to its maker (it goes on
  // delivering posted functions); Run then does not enter it.
  void Shutdown() override;
  void Activate() override;
  void AsyncInvokeFunction(std::function<void()> function) override;
  // One first instance per user and "Identifier": the first takes the instance lock, serves the
  // hand-over socket and runs its controller's ProcessCommandLine; a later one hands its command
  // line's tasks over and returns false. A failed hand-over is written to standard error whatever
  // the log level, and Run then returns 1.
  bool PerformSingleInstanceLaunch() override;
  void SetCursorOverride(const std::string& name) override;

  ShutdownMode GetShutdownMode() const;
  void SetShutdownMode(ShutdownMode mode);
  // The window toolkit reports each window that comes to exist and each that has closed for good.
  void WindowOpened();
  void WindowClosed();
  // The windows reported open and not yet closed.
  int OpenWindowCount() const;

  bool IsShutdownRequested() const;
  // The folder of the program file.
  std::string ProgramDirectory() const;
  int MaximumRecentListLength() const { return maximumRecentListLength_; }

  // The application's dictionary of named texts, into which the preferences mirror every setting.
  // A map of its own: the Qt application object's properties steer Qt itself (its quit rule, its
  // name, its style sheet), so no setting may ever reach them.
  void SetDictionaryValue(const std::string& key, const std::string& value) { dictionary_[key] = value; }
  // "" when the key has no entry.
  std::string DictionaryValue(const std::string& key) const;
  bool HasDictionaryValue(const std::string& key) const { return dictionary_.count(key) != 0; }
  void ClearDictionary() { dictionary_.clear(); }

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
  int maximumRecentListLength_ = 10;
  std::map<std::string, std::string> dictionary_;
};

}  // namespace Zell
