#pragma once
// One chapter of a document: its title, its start as ticks from the movie's start and as a time
// code from the video's first time code (the base), kept in step with each other, a thumbnail and
// an identity. Setting "TimeCode" sets "Time"; setting "Time" writes the
// frame that holds it into the time code object in place. Held by the document's "Chapters".
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "media/time/MoxTimeCode.h"
#include "views/images/DImageXp.h"

class SChapter : public Zell::DModelObject {
 public:
  SChapter();
  ~SChapter() override;

  // The base initialisation, then a new identity and a new time code.
  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  Zell::DPropertyT<std::string> title{this, "Title"};
  // The thumbnail, filled by the document's frame images.
  Zell::DPropertyObjectT<Zell::DImageXp> image{this, "Image"};
  // Also the key of the chapter's frame-image requests.
  Zell::DPropertyT<std::string> uuid{this, "UUID"};
  // Ticks (100 ns).
  Zell::DPropertyT<int64_t> time{this, "Time"};
  Zell::DPropertyObjectT<MoxTimeCode> timeCode{this, "TimeCode"};

  // The time of the video's first time code, in that time code's own units; set by its editor.
  int64_t TimeCodeBase() const { return timeCodeBase_; }
  void SetTimeCodeBase(int64_t base) { timeCodeBase_ = base; }

 private:
  void TimeFromTimeCode();
  void TimeCodeFromTime();

  int64_t timeCodeBase_ = 0;
};
