/*
 * Exercises a document's path and its link to window controllers. Assigning the main window
 * controller updates three things together: the controller list, the controller's link back to the
 * document, and the observers of that list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeViews.h"
#include "app/document/DDocument.h"

namespace {

using tavrel::test::FakeDocument;
using tavrel::test::FakeWindowController;

// Open does not look at the disk: a missing file is recorded without error, while an empty path is
// refused and leaves the stored path empty.
TEST(DDocumentTest, OpenRecordsAPathAndRefusesAnEmptyOne) {
  auto document = Zell::DCreate<FakeDocument>();
  const Zell::DError error = document->Open("");
  EXPECT_EQ(error.Type(), Zell::DError::kUnspecified);
  EXPECT_EQ(error.Message(), "The application attempted to open a document with no path.");
  EXPECT_EQ(document->path_(), "");
  EXPECT_EQ(document->Open("/does/not/exist.mov").Type(), Zell::DError::kNoError);
  EXPECT_EQ(document->path_(), "/does/not/exist.mov");
}

TEST(DDocumentTest, TheMainWindowControllerIsAlwaysListedAndLinkedBack) {
  auto document = Zell::DCreate<FakeDocument>();
  auto c = Zell::DCreate<FakeWindowController>();
  auto d = Zell::DCreate<FakeWindowController>();
  int notifications = 0;
  // The document observes its own list; the count tells a real change from a repeated assignment.
  document->AddObserver(document, "WindowControllers", [&] { ++notifications; });

  document->mainWindowController_ = c;
  EXPECT_EQ(document->windowControllers_(), (std::vector<std::shared_ptr<Zell::DWindowController>>{c}));
  EXPECT_EQ(c->document_(), document);
  EXPECT_EQ(notifications, 1);
  document->mainWindowController_ = c;  // the same value changes nothing
  EXPECT_EQ(notifications, 1);

  document->mainWindowController_ = d;
  EXPECT_EQ(document->windowControllers_(), (std::vector<std::shared_ptr<Zell::DWindowController>>{d}));
  EXPECT_EQ(d->document_(), document);
  EXPECT_EQ(c->document_(), nullptr);  // the replaced one no longer names the document

  // A replaced controller that already works for another document keeps that one.
  auto other = Zell::DCreate<FakeDocument>();
  document->mainWindowController_ = c;
  EXPECT_EQ(c->document_(), document);
  // The link is moved by hand while c is still the main controller. Clearing must therefore drop
  // the link only if it still names this document.
  c->document_ = other;
  document->mainWindowController_ = std::shared_ptr<Zell::DWindowController>();
  EXPECT_TRUE(document->windowControllers_().empty());
  EXPECT_EQ(c->document_(), other);
}

TEST(DDocumentTest, WithoutAMainWindowControllerThereIsNoMainWindow) {
  auto document = Zell::DCreate<FakeDocument>();
  EXPECT_EQ(document->MainWindow(), nullptr);
  document->ShowMainWindow();  // does nothing
  // Having a controller is not enough, since the window comes from it and may be null.
  document->mainWindowController_ = Zell::DCreate<FakeWindowController>();
  EXPECT_EQ(document->MainWindow(), nullptr);  // a controller that has no window yet
}

}  // namespace
