// The help viewer: pages of a compiled help file shown in a text browser,
// found by topic or by help context id, with an optional small toolbar
// (home, back, forward, print, close).
#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <map>
#include <memory>
#include <variant>

#include "platform/chm_help.h"
#include "platform/wintypes.h"

class QToolBar;
class QAction;

// A text browser that reads "its:<help file>::<object>" pages and their
// images from the help file itself.
class CHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
    // The bytes of an "its:" address, or nullopt.
    std::optional<std::vector<std::uint8_t>> ReadItsUrl(const QUrl& url);

private:
    std::map<std::string, std::unique_ptr<CChmStorage>> m_files;
};

class CHHCtrl : public QWidget {
    Q_OBJECT
public:
    enum : UINT { ID_HOME = 0xFF00, ID_BACK = 0xFF01, ID_FORWARD = 0xFF02, ID_PRINT = 0xFF03, ID_CLOSE = 0xFF04 };
    // The home page: none, a topic (or a whole address when it holds ':'), or a context id.
    using Home = std::variant<std::monostate, QString, UINT>;

    explicit CHHCtrl(QWidget* parent = nullptr);

    BOOL Create(QWidget* parent, const QRect& rect, UINT buttonMask, Home home, bool showTexts);
    // Finds the file (program folder first); on failure says so and returns FALSE.
    BOOL OpenHelpFile(const QString& name);
    std::uint32_t NavigateContextId(UINT id);
    std::uint32_t NavigateTopic(const QString& topic);
    void Navigate(const QUrl& url);
    void Reposition(const QRect& rect, bool repaint = true);
    void OnToolbarCommand(UINT id);
    void OnFilePrint();

    const QString& HelpFilePath() const { return m_strHelpFile; }
    CHelpBrowser* Browser() const { return m_pBrowser; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    QAction* ToolAction(UINT id) const;

    // Folders searched after the program's own (tests add theirs).
    static std::vector<std::string>& ExtraHelpDirs();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_strHelpFile;
    HelpFileIndex m_index;
    Home m_home;
    CHelpBrowser* m_pBrowser = nullptr;
    QToolBar* m_pToolBar = nullptr;
};
