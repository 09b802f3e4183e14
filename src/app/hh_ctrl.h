// The help viewer: pages of a compiled help file shown in a text browser,
// found by topic or by help context id, with an optional small toolbar
// (home, back, forward, print, close).
#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <map>
#include <variant>

#include "platform/chm_help.h"
#include "platform/wintypes.h"

class QToolBar;
class QAction;

// A text browser that shows "its:<help file>::<object>" pages and their
// images from the help file itself. The help files lie in the program's
// folder, which may sit on a slow mount: a page and what it shows are read
// off the window's thread and shown when they come; the window's thread
// only looks up what was read.
class CHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
    // Counts the pages asked for: an answer that comes after a later ask
    // shows nothing.
    int Navigations() const { return m_nNavigations; }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    std::map<QString, QByteArray> m_read; // by address without its fragment
    int m_nNavigations = 0;
};

class CHHCtrl : public QWidget {
    Q_OBJECT
public:
    enum : UINT { ID_HOME = 0xFF00, ID_BACK = 0xFF01, ID_FORWARD = 0xFF02, ID_PRINT = 0xFF03, ID_CLOSE = 0xFF04 };
    // The home page: none, a topic (or a whole address when it holds ':'), or a context id.
    using Home = std::variant<std::monostate, QString, UINT>;

    explicit CHHCtrl(QWidget* parent = nullptr);

    BOOL Create(QWidget* parent, const QRect& rect, UINT buttonMask, Home home, bool showTexts);
    // Finds the file (program folder first) and its first page off the
    // window's thread, then found(true) on it; a file not found is said and
    // found(false). Nothing comes once this has gone.
    void OpenHelpFileThen(const QString& name, std::function<void(bool)> found);
    // Looks the topic up off the window's thread and shows it; an unknown
    // context leaves the page as it is.
    void NavigateContextId(UINT id);
    std::uint32_t NavigateTopic(const QString& topic);
    void Navigate(const QUrl& url);
    void Reposition(const QRect& rect, bool repaint = true);
    void OnToolbarCommand(UINT id);
    void OnFilePrint();

    const QString& HelpFilePath() const { return m_strHelpFile; }
    // The file's own first page (empty: it names none).
    const QString& DefaultTopic() const { return m_strDefaultTopic; }
    CHelpBrowser* Browser() const { return m_pBrowser; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    QAction* ToolAction(UINT id) const;

    // Folders searched after the program's own (tests add theirs).
    static std::vector<std::string>& ExtraHelpDirs();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_strHelpFile;
    QString m_strDefaultTopic;
    HelpFileIndex m_index;
    int m_nContextAsked = 0;
    Home m_home;
    CHelpBrowser* m_pBrowser = nullptr;
    QToolBar* m_pToolBar = nullptr;
};
