#include "document/model/SDocumentModel.h"

#include "core/object/DCreate.h"

SDocumentModel::SDocumentModel() = default;

SDocumentModel::~SDocumentModel() = default;

const std::string& SDocumentModel::ModelTypeName() const {
  static const std::string name = "Document";
  return name;
}

void SDocumentModel::Init() {
  Zell::DModelObject::Init();
  secondaryAudioController = Zell::DCreate<Zell::DDataController>();
  secondarySubtitleController = Zell::DCreate<Zell::DDataController>();
}

void SDocumentModel::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  // A new controller rather than an emptied one: views bound to the controller's key path rebind.
  if (&property == &secondaryAudio) {
    secondaryAudioController = ControllerWith(secondaryAudio());
  } else if (&property == &secondarySubtitles) {
    secondarySubtitleController = ControllerWith(secondarySubtitles());
  } else if (&property == &subtitleTracks) {
    subtitleTrackController = ControllerWith(subtitleTracks());
  }
}

template <typename C>
std::shared_ptr<Zell::DDataController> SDocumentModel::ControllerWith(const std::vector<std::shared_ptr<C>>& objects) {
  auto controller = Zell::DCreate<Zell::DDataController>();
  for (const auto& object : objects) controller->Add(object);
  return controller;
}
