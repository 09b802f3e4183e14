// The common controls together in one real window under an X server: a
// screenshot for people to look at, and the pop-up slider driven through
// the window system's own event path.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "wait_for.h"

#include "controls/control_bitmaps.h"
#include "controls/drop_button.h"
#include "controls/font_combo.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/page_tab_ctrl.h"
#include "controls/popup_slider.h"
#include "controls/skin_button.h"
#include "controls/tip_ctrl.h"

namespace {

// Paints a flat face with diagonal stripes, marking pixels whose x + y is a multiple of 6 inside a
// plain 4-pixel border. At 40 by 26 that means x 4 to 35 and y 4 to 21; (4, 8) is marked, (4, 4)
// is not.
QImage Face(QSize size, QColor fill, QColor mark)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    for (int y = 4; y < size.height() - 4; ++y)
        for (int x = 4; x < size.width() - 4; ++x)
            if ((x + y) % 6 == 0) img.setPixelColor(x, y, mark);
    return img;
}

// Lays the controls out in one window and links three of them: a press inside the drop button's
// rectangle opens the popup slider at the edit's value, and the slider's popupChanged writes its
// position back into the edit. The raw pointers are not deleted here; Qt destroys child widgets
// with their parent.
class Gallery : public QWidget {
public:
    Gallery()
    {
        setWindowTitle(QStringLiteral("컨트롤"));
        resize(520, 330);
        auto label = [this](const char* text, int x, int y) {
            auto* l = new QLabel(QString::fromUtf8(text), this);
            l->move(x, y);
        };
        label("숫자 입력", 10, 12);
        edit = new CNumEdit(this);
        edit->setGeometry(90, 10, 70, 20);
        edit->SetRange(0, 100);
        edit->SetValue(30);
        drop = new CDropButton(this);
        drop->move(162, 13);
        drop->SetBitmaps(IDB_DROP_UP, IDB_DROP_DOWN);
        popupSlider = new CPopupSlider(this);
        popupSlider->Create(QRect(0, 0, 117, 18), this);
        popupSlider->SetRange(0, 100);
        popupSlider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
        // A child is shown along with its parent unless it was hidden explicitly, so without this
        // the slider would appear in the window from the start.
        popupSlider->hide();
        QObject::connect(popupSlider, &CPopupSlider::popupChanged, [this] {
            edit->SetValue(static_cast<float>(popupSlider->GetPos()));
        });

        label("슬라이더", 10, 52);
        slider = new CImageSlider(this);
        slider->setGeometry(90, 48, 141, 16);
        slider->SetRange(0, 100);
        slider->SetPos(45);
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);

        label("레벨", 10, 82);
        levels = new C2PtSlider(this);
        levels->setGeometry(90, 80, 264, 12);
        levels->SetRange(0, 255);
        levels->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, 0, 5, 1, 11, 6);
        levels->m_ptLow = QPoint(20, 0);
        levels->m_ptHigh = QPoint(230, 0);
        multi = new CMultiSlider(this);
        multi->setGeometry(90, 100, 264, 12);
        multi->SetRange(0, 255);
        multi->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, IDB_LEVELS_GAMMA, 10, 5, 1, 11, 6);
        multi->m_ptBlack = QPoint(0, 2);
        multi->m_ptWhite = QPoint(255, 2);
        multi->m_dGamma = 1.0;
        // Black, white and gamma must be in place first, since the third thumb is derived from
        // them: 0, 255 and 1.0 put it half-way, 127.5 rounded up to 128.
        multi->RecalcGamma();

        label("버튼", 10, 132);
        for (int i = 0; i < 3; ++i) {
            radios[i] = new CSkinButton;
            radios[i]->Create(QStringLiteral("%1").arg(i + 1), BS_AUTORADIOBUTTON | WS_VISIBLE, 90 + i * 44, 126,
                              QRegion(0, 0, 40, 26), this, 100 + i);
            radios[i]->SetSkinImages(Face({40, 26}, QColor(0xC0, 0xC0, 0xC0), Qt::gray),
                                     Face({40, 26}, QColor(0x90, 0xB0, 0xE0), Qt::blue), {}, {}, {}, {}, 1, TRUE, 0);
            radios[i]->SetGroup(&group);
        }
        radios[1]->SetCheck(TRUE);

        tabs = new CPageTabCtrl(this);
        tabs->setGeometry(10, 165, 240, 150);
        for (const char* name : {"힌트", "따라하기"}) {
            auto* page = new QLabel(QString::fromUtf8(name) + QStringLiteral(" 페이지"), tabs);
            page->resize(200, 30);
            tabs->AddPage(page, QString::fromUtf8(name), 0);
        }
        tabs->SetSelectedTextColor(0xFF0000);
        tabs->SetHotTextColor(0xFFFFFF);

        fonts = new CFontCombo(this);
        fonts->Create(QRect(270, 165, 200, 380), this, 0x1208);
        fonts->setCurrentIndex(fonts->findText(QStringLiteral("NanumGothic")));

        tip.Create(this);
        tip.AddTool(slider, QStringLiteral("불투명도\r끌어서 값을 바꿉니다"));
    }
    // Qt passes a press that a child leaves unaccepted on to the parent, with the position mapped
    // to the parent's coordinates, which are the ones geometry() uses. A press elsewhere leaves
    // popup unchanged.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (drop->geometry().contains(e->position().toPoint()))
            popup = popupSlider->OpenUnder(drop, static_cast<int>(edit->GetValue()));
    }

    CNumEdit* edit;
    CDropButton* drop;
    CPopupSlider* popupSlider;
    CImageSlider* slider;
    C2PtSlider* levels;
    CMultiSlider* multi;
    CSkinButton* radios[3];
    CSkinButtonGroup group;
    CPageTabCtrl* tabs;
    CFontCombo* fonts;
    CTipCtrl tip;
    // A QPointer turns null when its object is deleted, so the test can tell that the popup is
    // gone whether it closes by hiding or by deletion.
    QPointer<CPopup> popup;
};

TEST(ControlsGallery, ScreenshotAndPopupSliderThroughTheWindowSystem)
{
    Gallery g;
    g.move(20, 20);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.activateWindow();
    ASSERT_SOON(g.isActiveWindow(), 5000);

    // Press on the drop button, drag, and look while the slider is open.
    QWindow* win = g.windowHandle();
    const QPoint buttonCentre = g.drop->geometry().center();
    // The press goes to the QWindow, not to the button, so Qt itself finds the widget under the
    // point. The mouse button stays down until the release at the end.
    QTest::mousePress(win, Qt::LeftButton, {}, buttonCentre);
    ASSERT_TRUE(g.popup);
    ASSERT_SOON(g.popup->isVisible(), 5000);
    // On a track of 117 - 11 = 106 pixels, 40 pixels are about 37.7 units, which takes 30 to about
    // 67, inside the range accepted below.
    QTest::mouseMove(win, buttonCentre + QPoint(40, 0));
    // About 40 units to the right of the starting 30, written into the edit.
    ASSERT_SOON(g.popupSlider->GetPos() >= 66 && g.popupSlider->GetPos() <= 71, 5000);
    const QString shown = g.edit->text();
    EXPECT_EQ(shown, QStringLiteral("%1 %").arg(g.popupSlider->GetPos()));

    QCoreApplication::processEvents(); // a picture for people: nothing reads it
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = g.frameGeometry().adjusted(-10, -10, 10, 10);
    // Grabbing the screen instead of the widget brings in the window frame and the open popup. The
    // 10-pixel margin stays on screen because the window was moved to (20, 20).
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("controls_gallery.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_GT(QFileInfo(path).size(), 0);
    std::printf("gallery screenshot: %s\n", qPrintable(path));

    QTest::mouseRelease(win, Qt::LeftButton, {}, buttonCentre + QPoint(40, 0));
    ASSERT_SOON(!g.popup || !g.popup->isVisible(), 5000);
    // After closing, the slider is back under the gallery, the last value stays in the edit and no
    // widget holds the mouse.
    EXPECT_EQ(g.popupSlider->parentWidget(), &g);
    EXPECT_EQ(g.edit->text(), shown);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

} // namespace
