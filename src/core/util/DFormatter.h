#pragma once
// Formatters turn the value at a key path of an object into display text, write edited text back
// and judge typed text. Created by name from the process-wide DFormatterFactory.
// User-interface thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/object/DObject.h"

namespace Zell {

class DFormatter : public DObject {
 public:
  virtual std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath);
  virtual bool SetValueFromString(std::shared_ptr<DObject> object, const std::string& keyPath, std::string text);
  virtual bool IsValidString(std::string text);
  // False when the edit is not acceptable as typed; the corrected text is then the one to use.
  virtual bool IsValidStringChange(std::string newText, std::string previousText, std::string& corrected);
};

// Bits per second, scaled by 1000: "999 bit/s", "1.5 Mbit/s".
class DFormatterBitRate : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

// Bytes, scaled by 1000: "999 Bytes", "1.0 KB".
class DFormatterHumanReadableSize : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

// Seconds as "1 Days, 1 Hours, 1 Minutes, 1.5 Seconds", the seconds left to the millisecond; empty
// for zero and negative values.
class DFormatterDurationTime : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

// Seconds as "hh:mm:ss.cc" (hundredths).
class DFormatterSecondsTimecode : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

// Accepts only ASCII digits (or nothing).
class DFormatterPositiveWholeNumber : public DFormatter {
 public:
  bool IsValidString(std::string text) override;
};

// Refuses the characters that file names cannot hold; an edit has them replaced by spaces.
class DFormatterFileName : public DFormatter {
 public:
  DFormatterFileName();
  bool IsValidString(std::string text) override;
  bool IsValidStringChange(std::string newText, std::string previousText, std::string& corrected) override;

 private:
  std::string invalidCharacters_;
};

class DFormatterFactory : public DObject {
 public:
  using Creator = std::function<std::shared_ptr<DFormatter>()>;

  // Registers the framework's six formatters.
  void Init() override;
  // Replaces a creator already stored under the name.
  void Register(const std::string& name, Creator creator);
  // A new formatter of the name, or an empty pointer for a name never registered.
  std::shared_ptr<DFormatter> CreateFormatter(const std::string& name);

 private:
  std::map<std::string, Creator> creators_;
};

// The process-wide registry, created and registered with the singleton manager on first use.
std::shared_ptr<DFormatterFactory> DFormatters();

}  // namespace Zell
