#pragma once
// An export the application controller queues: an object with "CurrentState" (0 when its set-up
// failed, 2 exporting, 3 packaging, 4 ended) and "ExportProgressMessage", which the queue starts
// when its turn comes. The document's export session implements it. UI thread only.

namespace Tavrel {

class IExportSession {
 public:
  static constexpr const char* kCurrentState = "CurrentState";
  static constexpr const char* kExportProgressMessage = "ExportProgressMessage";
  static constexpr int kSetUpFailed = 0;
  static constexpr int kExporting = 2;
  static constexpr int kPackaging = 3;
  static constexpr int kEnded = 4;

  virtual ~IExportSession() = default;

  virtual void Start() = 0;

  // Exporting or packaging.
  static bool IsActiveState(int state) { return state == kExporting || state == kPackaging; }
};

}  // namespace Tavrel
