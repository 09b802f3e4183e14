#include "app/hh_ctrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

namespace {

// "its:/path/file.chm::/topic.html" -> ("/path/file.chm", "/topic.html")
bool SplitItsUrl(const QUrl& url, std::string& file, std::string& object)
{
    if (url.scheme() != QLatin1String("its"))
        return false;
    const QString path = url.path();
    const int sep = path.indexOf(QLatin1String("::"));
    if (sep < 0)
        return false;
    file = path.left(sep).toStdString();
    object = path.mid(sep + 2).toStdString();
    return !file.empty() && !object.empty();
}

QUrl MakeItsUrl(const QString& file, const QString& object)
{
    QUrl url;
    url.setScheme(QStringLiteral("its"));
    url.setPath(file + QStringLiteral("::") + (object.startsWith('/') ? object : QLatin1Char('/') + object));
    return url;
}

} // namespace

std::optional<std::vector<std::uint8_t>> CHelpBrowser::ReadItsUrl(const QUrl& url)
{
    std::string file, object;
    if (!SplitItsUrl(url, file, object))
        return std::nullopt;
    auto& storage = m_files[file];
    if (!storage) {
        storage = std::make_unique<CChmStorage>();
        if (!storage->Open(file))
            return std::nullopt;
    }
    if (!storage->IsOpen())
        return std::nullopt;
    return storage->Read(object, 16u << 20);
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() != QLatin1String("its"))
        return QTextBrowser::loadResource(type, name);
    const auto bytes = ReadItsUrl(name);
    if (!bytes)
        return {};
    const QByteArray data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    if (type == QTextDocument::ImageResource) {
        QImage img;
        img.loadFromData(data);
        return img;
    }
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data); // our pages are UTF-8
    return data;
}

CHHCtrl::CHHCtrl(QWidget* parent) : QWidget(parent) {}

std::vector<std::string>& CHHCtrl::ExtraHelpDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

BOOL CHHCtrl::OpenHelpFile(const QString& name)
{
    const std::string found =
        FindHelpFile(name.toStdString(), QCoreApplication::applicationDirPath().toStdString(), ExtraHelpDirs());
    if (found.empty()) {
        AfxMessageBox(LoadQString(IDS_HELP_VIEWER_FILE_MISSING).arg(name).toStdString(),
                      MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    m_strHelpFile = QString::fromStdString(found);
    m_index.SetPath(found);
    return TRUE;
}

BOOL CHHCtrl::Create(QWidget* parent, const QRect& rect, UINT buttonMask, Home home, bool showTexts)
{
    setParent(parent);
    m_home = std::move(home);
    delete m_pToolBar;
    m_pToolBar = nullptr;
    if (buttonMask != 0) {
        m_pToolBar = new QToolBar(this);
        m_pToolBar->setIconSize(QSize(16, 16));
        m_pToolBar->setToolButtonStyle(showTexts ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        const QStringList texts =
            LoadQString(IDS_HELP_VIEWER_BUTTONS).split(QLatin1Char('|'));
        const QStyle::StandardPixmap icons[5] = {QStyle::SP_DirHomeIcon, QStyle::SP_ArrowBack, QStyle::SP_ArrowForward,
                                                 QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogCloseButton};
        const bool hasHome = !std::holds_alternative<std::monostate>(m_home);
        for (int i = 0; i < 5; ++i) {
            if (!(buttonMask & (1u << i)) || (i == 0 && !hasHome))
                continue;
            QAction* a = m_pToolBar->addAction(style()->standardIcon(icons[i]), i < texts.size() ? texts[i] : QString());
            a->setData(ID_HOME + UINT(i));
            a->setObjectName(QString::number(ID_HOME + UINT(i)));
            connect(a, &QAction::triggered, this, [this, id = ID_HOME + UINT(i)] { OnToolbarCommand(id); });
        }
    }
    m_pBrowser = m_pBrowser ? m_pBrowser : new CHelpBrowser(this);
    m_pBrowser->setOpenLinks(true);
    if (QAction* back = ToolAction(ID_BACK)) {
        back->setEnabled(false);
        connect(m_pBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    }
    if (QAction* fwd = ToolAction(ID_FORWARD)) {
        fwd->setEnabled(false);
        connect(m_pBrowser, &QTextBrowser::forwardAvailable, fwd, &QAction::setEnabled);
    }
    setGeometry(rect);
    Reposition(QRect(QPoint(0, 0), rect.size()));
    show();
    return TRUE;
}

QAction* CHHCtrl::ToolAction(UINT id) const
{
    return m_pToolBar ? m_pToolBar->findChild<QAction*>(QString::number(id)) : nullptr;
}

void CHHCtrl::Reposition(const QRect& rect, bool repaint)
{
    QRect r = rect;
    if (m_pToolBar) {
        const QSize s = m_pToolBar->sizeHint();
        m_pToolBar->setGeometry(QRect(r.topLeft(), QSize(r.width(), s.height())));
        r.setTop(r.top() + s.height() + 2);
    }
    if (m_pBrowser)
        m_pBrowser->setGeometry(r);
    if (repaint)
        update();
}

void CHHCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Reposition(rect(), false);
}

std::uint32_t CHHCtrl::NavigateContextId(UINT id)
{
    std::string topic;
    const std::uint32_t hr = m_index.TopicOfContext(id, topic);
    if (hr == HELP_S_OK)
        Navigate(MakeItsUrl(m_strHelpFile, QString::fromStdString(topic)));
    return hr;
}

std::uint32_t CHHCtrl::NavigateTopic(const QString& topic)
{
    if (m_strHelpFile.isEmpty())
        return HELP_STG_E_FILENOTFOUND;
    Navigate(MakeItsUrl(m_strHelpFile, topic));
    return HELP_S_OK;
}

void CHHCtrl::Navigate(const QUrl& url)
{
    if (m_pBrowser)
        m_pBrowser->setSource(url, QTextDocument::HtmlResource);
}

void CHHCtrl::OnToolbarCommand(UINT id)
{
    switch (id) {
    case ID_HOME:
        if (const QString* topic = std::get_if<QString>(&m_home)) {
            if (m_strHelpFile.isEmpty() || topic->contains(QLatin1Char(':')))
                Navigate(QUrl(*topic));
            else if (!topic->isEmpty())
                NavigateTopic(*topic);
        } else if (const UINT* ctx = std::get_if<UINT>(&m_home); ctx && *ctx != 0) {
            NavigateContextId(*ctx);
        }
        break;
    case ID_BACK:
        if (m_pBrowser) m_pBrowser->backward();
        break;
    case ID_FORWARD:
        if (m_pBrowser) m_pBrowser->forward();
        break;
    case ID_PRINT: OnFilePrint(); break;
    case ID_CLOSE:
        if (parentWidget()) parentWidget()->close();
        break;
    default: break;
    }
}

void CHHCtrl::OnFilePrint()
{
    if (!m_pBrowser)
        return;
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted)
        m_pBrowser->document()->print(&printer);
}
