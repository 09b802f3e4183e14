/*
 * Checks skinned buttons by what they paint as well as by their state. Each button gets
 * flat-coloured images, green for normal and red for down, so one pixel from its centre tells
 * which image was drawn. The tests make their buttons on a shared owner window, show it, send
 * mouse or key events, and then compare the check state, the click count or the colour.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/control_bitmaps.h"
#include "controls/skin_button.h"

namespace {

QImage Solid(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Grabbing renders the widget afresh, so the colour comes from its paint code for the current
// state, not from what the screen last showed.
QColor Centre(QWidget* w) { return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2); }

class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override { owner.resize(400, 200); }
    void Show()
    {
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // The region and both images are 40 x 30, so the centre pixel lies well inside the picture.
    // Without a parent argument the button goes on the owner window.
    CSkinButton* Make(UINT style, int x, int y, QWidget* parent = nullptr)
    {
        auto* b = new CSkinButton;
        b->Create(QString(), style | WS_VISIBLE, x, y, QRegion(0, 0, 40, 30), parent ? parent : &owner, 0);
        b->SetSkinImages(Solid({40, 30}, 0xFF00A000), Solid({40, 30}, 0xFFC00000), {}, {}, {}, {}, 1, FALSE, 0);
        return b;
    }
    QWidget owner;
};

TEST_F(SkinButtonTest, RadioGroupsAreExclusiveAndSeparate)
{
    QWidget* panelA = new QWidget(&owner);
    QWidget* panelB = new QWidget(&owner);
    panelB->move(0, 100);
    // These locals end with the test body, before the fixture destroys the owner window.
    CSkinButtonGroup groupA, groupB;
    CSkinButton* a[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = Make(BS_AUTORADIOBUTTON, i * 50, 0, panelA);
        a[i]->SetGroup(&groupA);
    }
    CSkinButton* b = Make(BS_AUTORADIOBUTTON, 0, 0, panelB);
    b->SetGroup(&groupB);
    Show();
    EXPECT_EQ(a[0]->Kind(), SKIN_RADIO);

    // Checked before any click in the first panel, so a group that reached across panels would
    // clear it and fail the check below.
    b->SetCheck(TRUE);
    QTest::mouseClick(a[0], Qt::LeftButton);
    // Lets anything the click has queued run before the states are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(a[0]->GetCheck(), 1);
    QTest::mouseClick(a[2], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(a[0]->GetCheck(), 0);
    EXPECT_EQ(a[1]->GetCheck(), 0);
    EXPECT_EQ(a[2]->GetCheck(), 1);
    QTest::mouseClick(a[2], Qt::LeftButton); // a second click keeps it checked
    QCoreApplication::processEvents();
    EXPECT_EQ(a[2]->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 1) << "another panel's group is left alone";
    EXPECT_EQ(Centre(a[2]), QColor(0xC0, 0, 0)); // checked shows the down image
    EXPECT_EQ(Centre(a[0]), QColor(0, 0xA0, 0));
}

TEST_F(SkinButtonTest, CheckBoxTogglesOnClickSpaceAndEachClickOfADoubleClick)
{
    CSkinButton* c = Make(BS_AUTOCHECKBOX, 10, 10);
    Show();
    QSignalSpy clicked(c, &QAbstractButton::clicked);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(c->GetCheck(), 1);
    QTest::keyClick(c, Qt::Key_Space);
    EXPECT_EQ(c->GetCheck(), 0);
    EXPECT_EQ(clicked.count(), 2);

    // Released outside: no toggle, no click.
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
    // The button is 40 x 30, so (200, 100) is well outside it.
    QTest::mouseMove(c, QPoint(200, 100));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(c->GetCheck(), 0);
    EXPECT_EQ(clicked.count(), 2);

    // A double click arrives as press, release, double-click press, release.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    // The count goes from 2 to 4 and the check from 0 to 1 and back to 0.
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_EQ(c->GetCheck(), 0); // toggled twice
}

TEST_F(SkinButtonTest, DownImageOnlyWhileTheCursorIsOverThePressedButton)
{
    CSkinButton* p = Make(BS_PUSHBUTTON, 10, 10);
    Show();
    EXPECT_EQ(p->Kind(), SKIN_PUSH);
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Centre(p), QColor(0xC0, 0, 0));
    // The left button is still held, so leaving shows the normal image and coming back shows the
    // down image again without a new press.
    QTest::mouseMove(p, QPoint(100, 100));
    EXPECT_EQ(Centre(p), QColor(0, 0xA0, 0));
    QTest::mouseMove(p, QPoint(6, 6));
    EXPECT_EQ(Centre(p), QColor(0xC0, 0, 0));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(Centre(p), QColor(0, 0xA0, 0));
    EXPECT_EQ(p->GetCheck(), 0); // push buttons never stay checked
}

TEST_F(SkinButtonTest, MaskShapesAndSizesTheButton)
{
    // A 20 x 10 mask whose left half is white.
    QImage mask = Solid({20, 10}, 0xFF000000);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) mask.setPixel(x, y, 0xFFFFFFFF);
    auto* m = new CSkinButton(SKIN_CHECKBOX, &owner);
    // Deliberately larger than the mask: SetSkinImages has to bring 60 x 60 down to the mask's 20
    // x 10.
    m->setGeometry(50, 50, 60, 60);
    m->SetSkinImages(Solid({20, 10}, 0xFF00A000), Solid({20, 10}, 0xFFC00000), {}, {}, {}, mask, 0, FALSE, 0);
    Show();
    EXPECT_EQ(m->size(), QSize(20, 10));
    // Columns 0 to 9 are white and drop out, which leaves the black half starting at x = 10.
    EXPECT_EQ(m->SkinRegion(), QRegion(10, 0, 10, 10));
    QSignalSpy clicked(m, &QAbstractButton::clicked);
    // Through the window, as a real click: the white half belongs to the owner.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(53, 55));
    EXPECT_EQ(clicked.count(), 0);
    // The button sits at (50, 50), so 65 is its column 15, in the black half, while 53 was column
    // 3, in the white one. Clicks sent straight to the button would bypass this hit test.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(65, 55));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(m->GetCheck(), 1);
}

TEST_F(SkinButtonTest, PaletteChangeRemapsLightGrey)
{
    CSkinButton* p = Make(BS_PUSHBUTTON, 10, 10);
    // Replaces the images from Make with a single one, filled with the grey that is swapped for
    // the palette's Button colour.
    p->SetSkinImages(Solid({40, 30}, kMappedGrey), {}, {}, {}, {}, {}, 1, FALSE, 0);
    Show();
    QPalette pal = p->palette();
    pal.setColor(QPalette::Button, QColor(30, 60, 90));
    p->setPalette(pal);
    EXPECT_EQ(Centre(p), QColor(30, 60, 90));
    // The kind follows the low digit, whatever higher style bits are set: 3 gives a check box, 9 a
    // radio button and 1 a push button.
    EXPECT_EQ(SkinKindFromStyle(0x50010003), SKIN_CHECKBOX);
    EXPECT_EQ(SkinKindFromStyle(0x50010009), SKIN_RADIO);
    EXPECT_EQ(SkinKindFromStyle(0x1), SKIN_PUSH);
}

} // namespace
