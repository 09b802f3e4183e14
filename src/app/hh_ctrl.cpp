/*
 * Finds a compiled help file, reads pages out of it and shows them in a text browser with an
 * optional toolbar. File reads are handed to AskUserFiles as a job plus a second function that
 * takes the results over into the widget; shared pointers carry the data between them.
 * OpenHelpFileThen has to succeed before topics can be reached, and Create has to run before there
 * is a browser. Topics become its: URLs, whose page and parts are gathered in m_read before
 * display. Counters let a late answer notice that something newer was asked for.
 */
#include "app/hh_ctrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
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
    // The outputs may already be written when the result is false, for instance with nothing after
    // the separator, so callers must use them only on true.
    file = path.left(sep).toStdString();
    object = path.mid(sep + 2).toStdString();
    return !file.empty() && !object.empty();
}

QUrl MakeItsUrl(const QString& file, const QString& object)
{
    QUrl url;
    url.setScheme(QStringLiteral("its"));
    // A topic without a leading slash gets one: "a.htm" in "/h/x.chm" becomes "/h/x.chm::/a.htm".
    url.setPath(file + QStringLiteral("::") + (object.startsWith('/') ? object : QLatin1Char('/') + object));
    return url;
}

QString ItsKey(const QUrl& url)
{
    // Gives one object one key: "/a/../b.htm#top" and "/b.htm" in the same file end up the same.
    // Storing and looking up must both go through here, or a part that was read would not be
    // found.
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments).toString();
}

// What a page brought: its own bytes and those of the images and style
// sheets it names inside the same help file (the pages it links to are read
// when followed).
using ItsParts = std::vector<std::pair<QString, QByteArray>>;
constexpr std::uint64_t kMaxItsObject = 16u << 20;
// The page itself counts, so at most 63 images and style sheets come with it.
constexpr std::size_t kMaxItsParts = 64;

void ReadItsPage(const QUrl& page, ItsParts& parts)
{
    std::string file, object;
    if (!SplitItsUrl(page, file, object))
        return;
    CChmStorage storage;
    if (!storage.Open(file))
        return;
    const auto html = storage.Read(object, kMaxItsObject);
    if (!html)
        return;
    // The page goes in first, as its text is taken from parts.front() below.
    parts.emplace_back(ItsKey(page), QByteArray(reinterpret_cast<const char*>(html->data()), qsizetype(html->size())));
    // Captures the value of src or href, quoted or not, up to a quote, a space, ">" or "#". A link
    // to "#top" alone therefore does not match, and "pic.png#x" gives "pic.png".
    const QRegularExpression named(QStringLiteral("(?:src|href)\\s*=\\s*[\"']?([^\"'\\s>#]+)"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(parts.front().second);
    for (auto it = named.globalMatch(text); it.hasNext();) {
        // Names are relative to the page: "c.png" on "/h/x.chm::/a/b.htm" becomes
        // "/h/x.chm::/a/c.png".
        const QUrl part = page.resolved(QUrl(it.next().captured(1)));
        const QString path = part.path().toLower();
        std::string partFile, partObject;
        // The href pattern also catches links to other pages, which are told apart by their
        // ending. Web addresses fail the split, and the comparison of file names drops references
        // into another help file.
        if (path.endsWith(QLatin1String(".htm")) || path.endsWith(QLatin1String(".html"))
            || !SplitItsUrl(part, partFile, partObject) || partFile != file)
            continue;
        const QString key = ItsKey(part);
        // An image used several times on the page is read once.
        if (std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == key; }))
            continue;
        // A part that cannot be read is left out, and the rest of the page still comes.
        if (const auto bytes = storage.Read(partObject, kMaxItsObject))
            parts.emplace_back(key, QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
        if (parts.size() >= kMaxItsParts)
            break;
    }
}

} // namespace

QVariant CHelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() != QLatin1String("its"))
        return QTextBrowser::loadResource(type, name);
    // Nothing is read from the disk here: doSetSource has put the page and its parts into m_read
    // before the browser asks for them.
    const auto it = m_read.find(ItsKey(name));
    if (it == m_read.end())
        return {}; // not among what its page brought: shown without it
    const QByteArray& data = it->second;
    if (type == QTextDocument::ImageResource) {
        QImage img;
        img.loadFromData(data);
        return img;
    }
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data); // our pages are UTF-8
    return data;
}

void CHelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // Counted for each request, also one served at once, so that a read still under way finds its
    // number outdated.
    const int asked = ++m_nNavigations;
    // Other schemes and its: pages already in m_read need no read and are shown directly.
    if (name.scheme() != QLatin1String("its") || m_read.count(ItsKey(name))) {
        QTextBrowser::doSetSource(name, type);
        return;
    }
    auto parts = std::make_shared<ItsParts>();
    auto refused = std::make_shared<bool>(false);
    const PanelReadBegun begun = BeginPanelRead();
    AskUserFiles(
        "paint-help", this,
        [parts, refused, name] {
            try {
                ReadItsPage(name, *parts);
            } catch (const std::bad_alloc&) {
                // The exception ends inside the job and travels on as a flag. What was read up to
                // then is dropped, so no half-read page is kept.
                parts->clear();
                *refused = true;
            }
        },
        [this, parts, refused, begun, asked, name, type] {
            TellPanelRead(begun, *refused);
            if (*refused)
                return;
            // The parts are kept even if the user has moved on, so a later visit to this page
            // needs no read. A page that could not be read adds nothing, and loadResource then
            // answers with an empty value.
            for (auto& [key, bytes] : *parts)
                m_read.insert_or_assign(std::move(key), std::move(bytes));
            if (asked == m_nNavigations) // a page asked for since wins
                QTextBrowser::doSetSource(name, type);
        });
}

CHHCtrl::CHHCtrl(QWidget* parent) : QWidget(parent) {}

std::vector<std::string>& CHHCtrl::ExtraHelpDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

void CHHCtrl::OpenHelpFileThen(const QString& name, std::function<void(bool)> found)
{
    auto path = std::make_shared<std::string>();
    auto topic = std::make_shared<std::string>();
    auto refused = std::make_shared<bool>(false);
    // The job gets a copy, so a change to the shared list while it runs does not reach it.
    auto dirs = std::make_shared<std::vector<std::string>>(ExtraHelpDirs());
    const PanelReadBegun begun = BeginPanelRead();
    const bool asked = AskUserFiles(
        "paint-help", this,
        [path, topic, refused, dirs, name = name.toStdString(),
         program = QCoreApplication::applicationDirPath().toStdString()] {
            try {
                *path = FindHelpFile(name, program, *dirs);
                // A file that is found but cannot be opened leaves the topic empty and still
                // counts as found; only an empty path means missing.
                CChmStorage storage;
                if (!path->empty() && storage.Open(*path))
                    *topic = storage.DefaultTopic();
            } catch (const std::bad_alloc&) {
                *refused = true;
            }
        },
        [this, path, topic, refused, begun, name, found] {
            // Short of memory is said as the other reads say it, not as a
            // file missing.
            TellPanelRead(begun, *refused);
            if (*refused) {
                found(false);
                return;
            }
            if (path->empty()) {
                AfxMessageBox(LoadQString(IDS_HELP_VIEWER_FILE_MISSING).arg(name).toStdString(),
                              MB_OK | MB_ICONWARNING);
                found(false);
                return;
            }
            // The members are set before found is told, because its caller may navigate at once
            // and needs the path and the index.
            m_strHelpFile = QString::fromStdString(*path);
            m_strDefaultTopic = QString::fromStdString(*topic);
            m_index.SetPath(*path);
            found(true);
        });
    // When the request is turned down, found gets its answer from here, before this method
    // returns.
    if (!asked)
        found(false);
}

BOOL CHHCtrl::Create(QWidget* parent, const QRect& rect, UINT buttonMask, Home home, bool showTexts)
{
    setParent(parent);
    m_home = std::move(home);
    // A second call builds a new toolbar but keeps the browser and its history. The old actions
    // are children of the toolbar and go with it, and so do their connections.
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
            // The first button needs both its bit and a home to go to: a mask of 15 with an empty
            // Home gives three buttons.
            if (!(buttonMask & (1u << i)) || (i == 0 && !hasHome))
                continue;
            // If the string holds fewer than five texts, the later buttons get an empty one.
            QAction* a = m_pToolBar->addAction(style()->standardIcon(icons[i]), i < texts.size() ? texts[i] : QString());
            // The ids are ID_HOME plus the bit number. They have to run on in the order of the
            // icons, because OnToolbarCommand picks the action by id.
            a->setData(ID_HOME + UINT(i));
            a->setObjectName(QString::number(ID_HOME + UINT(i)));
            connect(a, &QAction::triggered, this, [this, id = ID_HOME + UINT(i)] { OnToolbarCommand(id); });
        }
    }
    m_pBrowser = m_pBrowser ? m_pBrowser : new CHelpBrowser(this);
    m_pBrowser->setOpenLinks(true);
    if (QAction* back = ToolAction(ID_BACK)) {
        // There is no history to go back to yet; from here on the browser's signal switches the
        // button.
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

// Looks the action up by the object name that Create gave it. Null without a toolbar or when the
// button was left out.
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
        // The browser starts 2 pixels below the toolbar: with a toolbar 40 high at the top, its
        // first row is 42. The bottom edge stays where it was.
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

void CHHCtrl::NavigateContextId(UINT id)
{
    // The lookup reads the file's tables; the index comes back with them.
    auto index = std::make_shared<HelpFileIndex>(m_index);
    auto topic = std::make_shared<std::string>();
    auto result = std::make_shared<std::uint32_t>(HELP_E_FAIL);
    auto refused = std::make_shared<bool>(false);
    const int asked = ++m_nContextAsked;
    // Noted now so that the answer can tell whether the browser has been sent anywhere since.
    const int navigations = m_pBrowser ? m_pBrowser->Navigations() : 0;
    const PanelReadBegun begun = BeginPanelRead();
    AskUserFiles(
        "paint-help", this,
        [index, topic, result, refused, id] {
            try {
                *result = index->TopicOfContext(id, *topic);
            } catch (const std::bad_alloc&) {
                *refused = true;
            }
        },
        [this, index, topic, result, refused, begun, asked, navigations] {
            TellPanelRead(begun, *refused);
            if (*refused)
                return;
            // The job worked on a copy of the index. Taking it back now would replace the index of
            // the newer file with that of the old one.
            if (index->Path() != m_index.Path())
                return; // another file opened meanwhile
            m_index = std::move(*index);
            // Neither a later lookup nor a page the user went to since is left.
            if (*result == HELP_S_OK && asked == m_nContextAsked && m_pBrowser
                && navigations == m_pBrowser->Navigations())
                Navigate(MakeItsUrl(m_strHelpFile, QString::fromStdString(*topic)));
        });
}

std::uint32_t CHHCtrl::NavigateTopic(const QString& topic)
{
    // Until a help file has been opened there is nothing to build the URL from.
    if (m_strHelpFile.isEmpty())
        return HELP_STG_E_FILENOTFOUND;
    Navigate(MakeItsUrl(m_strHelpFile, topic));
    // Says only that the page was asked for; it may still have to be read, and a failed read is
    // not reported through this result.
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
            // A home with a colon is taken as a full URL, as is any home while no help file is
            // open. Otherwise it is a topic inside the open file, and an empty one does nothing.
            if (m_strHelpFile.isEmpty() || topic->contains(QLatin1Char(':')))
                Navigate(QUrl(*topic));
            else if (!topic->isEmpty())
                NavigateTopic(*topic);
        } else if (const UINT* ctx = std::get_if<UINT>(&m_home); ctx && *ctx != 0) {
            // The jump comes later, when the lookup is done, and is dropped if the user goes to
            // another page first.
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
        // Closes the widget that holds the viewer, not the viewer alone.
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
    // The dialog writes the user's choices into printer, so the document is printed with them; on
    // cancel nothing is printed.
    if (dlg.exec() == QDialog::Accepted)
        m_pBrowser->document()->print(&printer);
}
