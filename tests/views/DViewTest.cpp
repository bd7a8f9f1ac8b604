// The plain view: dropped files, its background picture from an image set or an image, its border
// and its background drawing.

#include "views/view/DView.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "app/resources/DAppResources.h"
#include "views/drawings/DDrawingFactory.h"
#include "views/drawings/DDrawingLayer.h"
#include "views/images/DImage.h"
#include "views/view/DViewCanvas.h"
#include "ControlTesting.h"
#include "ResourceFolders.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

// Drags the URLs onto the widget and drops them, through its window as the platform does.
void DropUrls(QWidget* widget, const QList<QUrl>& urls) {
  // The events keep only a pointer to this object. It may live on the stack because sendEvent()
  // returns only after the event has been handled.
  QMimeData data;
  data.setUrls(urls);
  // The handle is null until the native window exists, so the widget must have been shown before.
  QWindow* window = widget->window()->windowHandle();
  // The events go to the window, so the point must be in its coordinates: two units inside the
  // widget's corner, wherever the widget lies.
  const QPoint point = widget->mapTo(widget->window(), QPoint(2, 2));
  // The enter event must come first, because Qt delivers a drop to the widget that accepted the
  // drag. Without it the drop would reach no view.
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

// grab() renders the widget with its children into a picture, so the colour does not depend on
// what covers the window on screen.
QColor PixelAt(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

TEST(DViewTest, ADropOfTwoFilesFiresDropOnceWithBothPathsInUtf8) {
  ShownControl<DView> view(R"(<View AllowDrop="true"/>)", 100.0);
  view->frame_ = DRect(10, 10, 100, 60);
  std::vector<std::vector<std::string>> drops;
  std::vector<bool> added;
  auto observer = DCreate<DObject>();
  view->drop_.AddObserver(observer, [&] {
    // The list already holds an entry, which shows that GetDropFiles() appends and does not clear.
    // Its result tells whether it added anything.
    std::vector<std::string> files{"kept"};
    added.push_back(view->GetDropFiles(files));
    drops.push_back(files);
    view->SetDropHandled(true);
  });
  DropUrls(view->Canvas(), {QUrl::fromLocalFile("/tmp/Caf\u00e9 clip.mov"), QUrl::fromLocalFile("/tmp/b.wav")});
  ASSERT_EQ(drops.size(), 1u);
  // The accented letter is expected as the two bytes c3 a9, its UTF-8 form, and the paths keep the
  // order of the URLs.
  EXPECT_EQ(drops[0], (std::vector<std::string>{"kept", "/tmp/Caf\xc3\xa9 clip.mov", "/tmp/b.wav"}));
  EXPECT_EQ(added, std::vector<bool>{true});
  // The drop is forgotten once it ended.
  std::vector<std::string> after;
  EXPECT_FALSE(view->GetDropFiles(after));
  EXPECT_TRUE(after.empty());
  // A drop of no local file adds nothing, whatever the list held before.
  DropUrls(view->Canvas(), {QUrl("https://example.org/clip.mov")});
  // Drop still fires for a web address. It is GetDropFiles() that finds no local path, returns
  // false and leaves "kept" alone.
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(added[1], false);
  EXPECT_EQ(drops[1], std::vector<std::string>{"kept"});
}

class DViewBackgroundTest : public testing::Test {
 protected:
  // The pictures are written before the image sets that name them are added. They measure 8 by 8,
  // unlike the sets, so a size seen in a test can only come from the set.
  void SetUp() override {
    tavrel::test::QtApplication();
    DStandardViewTypes::Install();
    folders_.WritePng("view_back.png", 8, 8, Qt::green);
    folders_.WritePng("view_other.png", 8, 8, Qt::blue);
    DAppRes()->AddImageSets(DXml::Create(R"(<ImageSetList>
        <ImageSet Name="ViewBack" FixedWidth="1" FixedHeight="1" Width="40" Height="30"><Up File="view_back"/></ImageSet>
        <ImageSet Name="ViewNoUp" FixedHeight="1" Width="12" Height="12"><Over File="view_back"/></ImageSet>
      </ImageSetList>)"));
  }

  tavrel::test::ResourceFolders folders_;
};

TEST_F(DViewBackgroundTest, AnImageSetPaintsItsUpPictureAndPinsItsFixedSize) {
  ShownControl<DView> view(R"(<View ImageName="ViewBack"/>)");
  // Minimum and maximum are both 40, which pins the width to the set's Width and not to the
  // picture's 8.
  EXPECT_EQ(view->minWidth_(), 40.0);
  EXPECT_EQ(view->maxWidth_(), 40.0);
  EXPECT_EQ(view->maxHeight_(), 30.0);
  view->frame_ = DRect(0, 0, 40, 30);
  EXPECT_EQ(PixelAt(view->Canvas(), 20, 15), QColor(Qt::green));
  // An unknown set changes nothing; one without an up picture still pins the size.
  view->imageName_ = std::string("NoSuchSet");
  EXPECT_EQ(view->maxWidth_(), 40.0);
  EXPECT_EQ(PixelAt(view->Canvas(), 20, 15), QColor(Qt::green));
  view->imageName_ = std::string("ViewNoUp");
  EXPECT_EQ(view->maxHeight_(), 12.0);
  // ViewNoUp has only an Over picture. Its size is applied, but the background that was shown
  // before is not emptied.
  EXPECT_FALSE(view->Canvas()->Background().IsNull());
}

TEST_F(DViewBackgroundTest, AnImageShowsUntilAnotherReplacesIt) {
  ShownControl<DView> view(R"(<View/>)");
  view->frame_ = DRect(0, 0, 20, 20);
  auto image = DCreate<DImage>();
  // Given without an extension, as in the image sets above. The file is set before the view
  // receives the image, so the view gets a complete one.
  image->file_ = std::string("view_other");
  view->image_ = image;
  EXPECT_EQ(PixelAt(view->Canvas(), 10, 10), QColor(Qt::blue));
  view->image_ = std::shared_ptr<DImage>();
  EXPECT_EQ(PixelAt(view->Canvas(), 10, 10), QColor(Qt::blue));  // an empty image leaves it
}

TEST_F(DViewBackgroundTest, OneBorderIsRebuiltInPlaceAndThicknessZeroDrawsNoLine) {
  ShownControl<DView> view(R"(<View BackgroundBorderThickness="2" BackgroundBorderColor="255,0,0"/>)");
  view->frame_ = DRect(0, 0, 30, 20);
  // x = 0 lies within the left border of thickness 2, while (15, 10) is the middle of the 30 by 20
  // view and must stay unpainted by it.
  EXPECT_EQ(PixelAt(view->Canvas(), 0, 10), QColor(Qt::red));
  EXPECT_NE(PixelAt(view->Canvas(), 15, 10), QColor(Qt::red));
  view->backgroundBorderColor_ = DColor(0, 0, 1, 1);
  // Still one layer after the colour change. A second one on top would show the same blue, so the
  // pixel alone could not tell.
  EXPECT_EQ(view->Canvas()->findChildren<DDrawingLayer*>().size(), 1);
  EXPECT_EQ(PixelAt(view->Canvas(), 0, 10), QColor(Qt::blue));
  view->backgroundBorderThickness_ = 0;
  ASSERT_EQ(view->Canvas()->findChildren<DDrawingLayer*>().size(), 1);
  // The layer stays and only its pen is switched off. This has to be explicit, because Qt draws a
  // pen of width 0 as a line one pixel wide.
  EXPECT_EQ(view->Canvas()->findChildren<DDrawingLayer*>()[0]->Shapes()[0].pen.style(), Qt::NoPen);
}

// Paints the whole layer in one colour.
class FillDrawing : public DDrawing {
 public:
  void AddDrawing(DPlatformView view) override {
    // The layer is used only after CreateGrid() has succeeded. On failure nothing is added.
    if (!CreateGrid(view)) return;
    DDrawingShape shape;
    // The shape is given in fractions of the layer: 0 to 1 covers all of it, which is why the
    // pixel at (10, 10) of a 20 by 20 view turns magenta.
    shape.path.addRect(0, 0, 1, 1);
    shape.brush = QBrush(Qt::magenta);
    Layer()->AddShape(std::move(shape));
  }
};

TEST_F(DViewBackgroundTest, AnUnknownDrawingNameRemovesTheDrawingShown) {
  // Registered before the view is created, because its XML already asks for the drawing by name.
  DDrawings()->Register("TestFill", [] { return DCreate<FillDrawing>(); });
  ShownControl<DView> view(R"(<View BackgroundDrawing="TestFill"/>)");
  view->frame_ = DRect(0, 0, 20, 20);
  ASSERT_NE(view->ShownDrawing(), nullptr);
  EXPECT_EQ(PixelAt(view->Canvas(), 10, 10), QColor(Qt::magenta));
  view->backgroundDrawing_ = std::string("NoSuchDrawing");
  // Unlike an unknown image set, which leaves the old picture, an unknown drawing name takes the
  // old drawing away.
  EXPECT_EQ(view->ShownDrawing(), nullptr);
  // The layer must be gone from the canvas at once, without waiting for an event loop to delete
  // it.
  EXPECT_TRUE(view->Canvas()->findChildren<DDrawingLayer*>().isEmpty());
}

}  // namespace
