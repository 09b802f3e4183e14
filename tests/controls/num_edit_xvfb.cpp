// A numeric edit in a real window, fed through the X server: letters typed
// with Alt held never enter it, and pasted text (keys, context menu, middle
// button) meets the same check as typed text, and both cut keys cut.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "../real_paint.h"
#include "controls/num_edit.h"
#include "wait_for.h"

using namespace realpaint;

namespace {

// The window manager is up before the first window.
struct WindowManagerFirst : ::testing::Environment {
    void SetUp() override { SharedWindowManager(); }
};
[[maybe_unused]] ::testing::Environment* const kWindowManagerFirst =
    ::testing::AddGlobalTestEnvironment(new WindowManagerFirst);

class NumEditOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedWindowManager().Running());
        window.setWindowTitle(QStringLiteral("숫자 입력 시험"));
        window.setGeometry(200, 200, 240, 80);
        auto* layout = new QVBoxLayout(&window);
        edit = new CNumEdit(&window);
        layout->addWidget(edit);
        edit->SetUnit(NUMEDIT_UNIT_PX);
        edit->SetRange(1, 200);
        edit->setText(QStringLiteral("    2 px"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
        // A window manager that has only just started may miss the first request.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!window.isActiveWindow())
                    window.activateWindow();
                return window.isActiveWindow();
            },
            20000));
        edit->installEventFilter(&marker);
        edit->setFocus();
        ASSERT_SOON(edit->hasFocus(), 5000);
    }

    // Clicks the edit with a button, at its middle.
    void ClickEdit(int button)
    {
        const QPoint c = edit->mapToGlobal(edit->rect().center());
        ClickAt(c.x(), c.y(), button);
    }

    // Waits until what was sent so far has arrived: X delivers in order, so
    // a marker key (F12, which the edit ignores) seen last settles it.
    void Settle()
    {
        const int seen = markers;
        Key(QStringLiteral("F12"));
        ASSERT_SOON(markers > seen, 10000);
    }

    bool eventFilterHook(QEvent* e)
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12)
            ++markers;
        return false;
    }

    class Marker : public QObject {
    public:
        explicit Marker(NumEditOnScreen* t) : m_t(t) {}
        bool eventFilter(QObject*, QEvent* e) override { return m_t->eventFilterHook(e); }

    private:
        NumEditOnScreen* m_t;
    };

    int markers = 0;
    Marker marker{this};
    QWidget window;
    CNumEdit* edit = nullptr;
};

} // namespace

TEST_F(NumEditOnScreen, LettersWithAltHeldAreNotTyped)
{
    edit->setText(QStringLiteral("12"));
    edit->end(false);
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("alt+e"));
    Key(QStringLiteral("alt+p"));
    Type(QStringLiteral("5"));
    ASSERT_SOON(edit->text() == QStringLiteral("125"), 10000) << edit->text().toStdString();
}

TEST_F(NumEditOnScreen, PastedTextMeetsTheTypedCheck)
{
    QClipboard* clip = QGuiApplication::clipboard();

    // Shift+Insert with a number past the range: refused, the value stays.
    clip->setText(QStringLiteral("2000000000"));
    edit->setText(QStringLiteral("50"));
    edit->selectAll();
    Key(QStringLiteral("shift+Insert"));
    Key(QStringLiteral("ctrl+v"));
    Settle();
    EXPECT_LE(edit->GetValue(), 200.0f) << edit->text().toStdString();
    EXPECT_FALSE(edit->text().contains(QStringLiteral("2000000000")));

    // The context menu's paste: refused as well.
    edit->setText(QStringLiteral("60"));
    edit->selectAll();
    bool pasted = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || pasted)
            return;
        for (QAction* a : menu->actions())
            if (a->text().contains(QStringLiteral("Paste"), Qt::CaseInsensitive)) {
                pasted = true;
                const QPoint p = menu->mapToGlobal(menu->actionGeometry(a).center());
                ClickAt(p.x(), p.y());
            }
    });
    driver.start(20);
    ClickEdit(3);
    ASSERT_SOON(pasted && !QApplication::activePopupWidget(), 15000);
    driver.stop();
    EXPECT_EQ(edit->GetValue(), 60.0f) << edit->text().toStdString();
    EXPECT_FALSE(edit->text().contains(QStringLiteral("2000000000")));

    // The middle button pastes the X selection: refused when it is a word.
    if (clip->supportsSelection()) {
        clip->setText(QStringLiteral("abc"), QClipboard::Selection);
        edit->setText(QStringLiteral("70"));
        edit->deselect();
        ClickEdit(2);
        Settle();
        EXPECT_FALSE(edit->text().contains(QStringLiteral("abc"))) << edit->text().toStdString();
    }

    // A number inside the range is taken.
    Settle();
    clip->setText(QStringLiteral("150"));
    edit->selectAll();
    Key(QStringLiteral("ctrl+v"));
    ASSERT_SOON(edit->text() == QStringLiteral("150"), 10000) << edit->text().toStdString();
}

// Ctrl+X cuts as Shift+Delete does: the text goes to the clipboard and
// leaves the field, also when what is left is no number (yet).
TEST_F(NumEditOnScreen, BothCutKeysCut)
{
    QClipboard* clip = QGuiApplication::clipboard();
    for (const char* key : {"ctrl+x", "shift+Delete"}) {
        SCOPED_TRACE(key);
        struct Case {
            const char* select; // the keys selecting what is cut
            const char* left;
            const char* cut;
        };
        for (const Case& c : {Case{"shift+Home", "", "35"}, Case{"shift+Left", "3", "5"}}) {
            clip->setText(QStringLiteral("x"));
            edit->setText(QStringLiteral("35"));
            edit->end(false);
            Key(QString::fromLatin1(c.select));
            Key(QString::fromLatin1(key));
            Settle();
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
            EXPECT_EQ(clip->text(), QString::fromLatin1(c.cut));
        }
    }
}
