/*
 * Puts up a start-up picture with text drawn over it and takes it down at a time-out or at the
 * first key or mouse press in the program. Show prepares the font and picture, shows the window,
 * then hooks the application's event filter and starts the timer; paintEvent draws only what Show
 * stored. Timer and filter both end in HideSplash, whose close also disposes of the object.
 */
#include "app/splash_wnd.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "app/shell_art.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

int CSplashWnd::s_nTimeoutMs = 10000;

namespace {
// A QPointer turns null by itself when the widget is destroyed, so Current needs no reset in the
// destructor.
QPointer<CSplashWnd> s_splash;

QString FaceFor(const QString& windowsFace)
{
    // "돋음" (and its usual spelling "돋움") stand for the installed Korean UI face.
    Q_UNUSED(windowsFace);
    for (const QString& f : {QStringLiteral("NanumGothic"), QStringLiteral("Nanum Gothic")})
        if (QFontDatabase::hasFamily(f))
            return f;
    return QApplication::font().family();
}
} // namespace

CSplashWnd::CSplashWnd(UINT bitmapId, UINT timeoutMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus),
      m_nBitmapId(bitmapId), m_nTimeout(timeoutMs)
{
    // The splash never takes the keyboard: a click that closes it must leave
    // the main window active, or its shortcuts and menu keys go dead.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    s_splash = this;
}

CSplashWnd::~CSplashWnd()
{
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

CSplashWnd* CSplashWnd::Current() { return s_splash.data(); }

BOOL CSplashWnd::Show()
{
    m_font = QFont(FaceFor(LoadQString(IDS_UI_FONT_FACE)));
    m_font.setPixelSize(12);
    m_bitmap = shell_art::SplashPicture();
    // Without a picture no window, filter or timer is started; nothing will close the object then,
    // so it stays the caller's to delete.
    if (m_bitmap.isNull())
        return FALSE;
    setFixedSize(m_bitmap.size());
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
    repaint();
    qApp->installEventFilter(this);
    m_timer.start(s_nTimeoutMs, this);
    return TRUE;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
    p.setFont(m_font);
    p.setPen(QColor(30, 40, 60));
    const QFontMetrics fm(m_font);
    // y is the top of the text line; drawText wants the baseline, hence the ascent.
    auto line = [&](int y, const QString& text) { p.drawText(20, y + fm.ascent(), text); };
    line(230, LoadQString(IDS_SPLASH_SETTING_UP) +
                  LoadQString(IDS_SPLASH_PLEASE_WAIT));
    line(260, LoadQString(IDS_SPLASH_CREDITS));
    line(275, LoadQString(IDS_SPLASH_COPYRIGHT));
    line(290, LoadQString(IDS_SPLASH_TRADEMARK));
}

void CSplashWnd::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_timer.timerId())
        HideSplash();
    else
        QWidget::timerEvent(e);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The filter sees events for every object, the native window's included; only the delivery
        // to a widget counts.
        if (watched->isWidgetType() && isVisible()) {
            HideSplash();
            return true; // the key or click is the splash's
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void CSplashWnd::HideSplash()
{
    // Timer and filter go first, so neither can call back here once the window is closing.
    m_timer.stop();
    qApp->removeEventFilter(this);
    close(); // deletes the window
}
