/*
 * Turns menu tables, accelerators and toolbar buttons into QActions that carry a command id and
 * end in Execute, which sends the id through the router. State flows the other way: Evaluate asks
 * the router, and UpdateAction writes the answer onto the action. Menus are refreshed as they
 * open, tracked buttons by a timer. Recent files bypass the router: their items are rebuilt at
 * each opening of the menu and call openRecent with an index.
 */
#include "platform/shell_commands_qt.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <new>

#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"

namespace {

constexpr const char* kIdProperty = "commandId";
constexpr const char* kRecentProperty = "recentItem";

// The letter '&' marks in a text (upper case), or a null character.
QChar MnemonicOf(const QString& text)
{
    // Stopping one short of the end ignores a trailing '&'. In "A&&B(&c)" the pair is skipped
    // whole and the result is 'C'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

// The text without its mnemonic marker: "필터(&F)" shows as "필터(F)".
QString WithoutMnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            // A literal "&&" stays doubled because the result is again used as a menu title, where
            // a single '&' would mark a letter.
            out += text[i + 1] == QLatin1Char('&') ? QStringLiteral("&&") : QString(text[i + 1]);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

CommandRoute CShellCommands::RouteAdapter::CurrentRoute()
{
    CommandRoute r;
    if (!route)
        return r;
    CommandTarget** fields[] = {&r.view, &r.document, &r.childFrame, &r.mainFrame, &r.application};
    std::size_t i = 0;
    // Null targets are skipped and the rest close up, so fields are filled by position, not by
    // role: {view, null, frame} puts frame in r.document. Targets past the fifth are dropped.
    for (CommandTarget* t : route())
        if (t && i < std::size(fields))
            *fields[i++] = t;
    return r;
}

// The router is given pointers to the adapter and the registry, so both must stay declared before
// it in the class: members are built in that order and destroyed in reverse.
CShellCommands::CShellCommands(QWidget* frame, RouteFn route)
    : QObject(frame), m_pFrame(frame), m_adapter(std::move(route)), m_registry(this),
      m_router(&m_registry, &m_adapter, this)
{
    m_idle.setInterval(200);
    connect(&m_idle, &QTimer::timeout, this, &CShellCommands::UpdateTracked);
    m_idle.start();
}

UINT CShellCommands::IdOf(const QAction* action)
{
    // An action without the property, such as a separator, gives 0, which callers take as "no
    // command".
    return action ? action->property(kIdProperty).toUInt() : 0;
}

// For "Open a picture\nOpen" the prompt is "Open a picture" and the tip "Open"; a string without a
// newline is all prompt and has an empty tip.
QString CShellCommands::Prompt(UINT id)
{
    const QString s = LoadQString(id);
    return s.section(QLatin1Char('\n'), 0, 0);
}

QString CShellCommands::Tip(UINT id)
{
    const QString s = LoadQString(id);
    return s.contains(QLatin1Char('\n')) ? s.section(QLatin1Char('\n'), 1) : QString();
}

CShellCommands::State CShellCommands::Evaluate(UINT id) const
{
    State st;
    CCmdUI ui(id);
    try {
        ui = const_cast<CommandRouter&>(m_router).Evaluate(id);
    } catch (...) {
        return st; // a failing update handler leaves the item greyed
    }
    st.enabled = ui.m_bEnabled;
    st.check = ui.m_nCheck;
    st.checkSet = ui.m_nCheck != 0;
    st.textSet = ui.m_bTextSet;
    st.text = QString::fromStdString(ui.m_strText);
    return st;
}

bool CShellCommands::Execute(UINT id)
{
    // The state is asked for afresh, since a key can arrive between two timer updates or for a
    // menu that was never opened.
    if (!Evaluate(id).enabled)
        return false;
    // Exceptions stop here so that none passes through Qt's signal delivery. A command that threw
    // still counts as handled.
    try {
        return m_router.Route(id);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(false); // a command short of memory says so, wherever it gave up
    } catch (const std::exception& e) {
        qWarning("command %u failed: %s", id, e.what());
    } catch (...) {
        qWarning("command %u failed", id);
    }
    return true;
}

QAction* CShellCommands::MakeItem(UINT id, const QString& text, QObject* parent)
{
    auto* a = new QAction(text, parent);
    a->setProperty(kIdProperty, id);
    a->setStatusTip(Prompt(id));
    connect(a, &QAction::triggered, this, [this, id] { Execute(id); });
    return a;
}

QAction* CShellCommands::MakeButton(UINT id, const QIcon& icon, QObject* parent)
{
    QString tip = Tip(id);
    auto* a = MakeItem(id, tip, parent);
    a->setIcon(icon);
    a->setToolTip(tip);
    // A button has no opening menu to refresh it, so the timer does.
    TrackAction(a);
    return a;
}

// Walks the flat table with a stack of open menus: Popup pushes, End pops, and items go to the
// innermost one. Popup, Item, Popup, Item, End, End gives one top-level menu holding an item and a
// submenu. Items and separators outside a popup are ignored.
std::vector<QMenu*> CShellCommands::BuildMenus(const menus::Entry* begin, const menus::Entry* end, QWidget* parent)
{
    std::vector<QMenu*> tops;
    std::vector<QMenu*> stack;
    // Two menu titles with one letter (파일 and 필터 both carry F) would make
    // Alt+F open each in turn; the first keeps the letter, the later one is
    // reached by mouse, F10 and the arrow keys.
    QString titleLetters;
    for (const menus::Entry* e = begin; e != end; ++e) {
        switch (e->kind) {
        case menus::Kind::Popup: {
            QString title = QString::fromUtf8(e->text);
            // Only top-level titles compete for Alt letters; submenu titles keep theirs.
            if (stack.empty()) {
                const QChar letter = MnemonicOf(title);
                if (!letter.isNull() && titleLetters.contains(letter))
                    title = WithoutMnemonic(title);
                else if (!letter.isNull())
                    titleLetters += letter;
            }
            QMenu* m = stack.empty() ? new QMenu(title, parent) : stack.back()->addMenu(title);
            if (stack.empty())
                tops.push_back(m);
            connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateMenu(m); });
            stack.push_back(m);
            break;
        }
        case menus::Kind::Item:
            if (!stack.empty())
                stack.back()->addAction(MakeItem(e->id, QString::fromUtf8(e->text), stack.back()));
            break;
        case menus::Kind::Separator:
            if (!stack.empty())
                stack.back()->addSeparator();
            break;
        case menus::Kind::End:
            if (!stack.empty())
                stack.pop_back();
            break;
        }
    }
    return tops;
}

void CShellCommands::InstallAccelerators(QWidget* frame)
{
    for (const auto& acc : menus::kAccel128) {
        const QKeySequence key(QString::fromLatin1(acc.key));
        auto* a = new QAction(frame);
        a->setProperty(kIdProperty, acc.id);
        a->setShortcut(key);
        a->setShortcutContext(Qt::ApplicationShortcut);
        const UINT id = acc.id;
        connect(a, &QAction::triggered, this, [this, id] { Execute(id); });
        frame->addAction(a);
        // Lookup uses the same portable text, so differently written forms of one key meet in one
        // entry. A later row with the same key replaces the earlier one here.
        m_accels[key.toString(QKeySequence::PortableText)] = acc.id;
    }
}

UINT CShellCommands::AcceleratorCommand(const QKeySequence& key) const
{
    auto it = m_accels.find(key.toString(QKeySequence::PortableText));
    return it == m_accels.end() ? 0 : it->second;
}

void CShellCommands::UpdateAction(QAction* a)
{
    const UINT id = IdOf(a);
    // Recent-file items carry ids too, but the router must not decide their state or text.
    if (!id || a->property(kRecentProperty).toBool())
        return;
    const State st = Evaluate(id);
    a->setEnabled(st.enabled);
    // An action becomes checkable only once its command sets a check. From then on it stays
    // checkable and is merely unchecked, which also undoes the toggle Qt makes on a click.
    if (st.checkSet) {
        a->setCheckable(true);
        a->setChecked(true);
    } else if (a->isCheckable()) {
        a->setChecked(false);
    }
    if (st.textSet)
        a->setText(st.text);
}

void CShellCommands::UpdateMenu(QMenu* menu)
{
    // Must come before the loop, which then sees the menu's final list of actions.
    ExpandRecent(menu);
    for (QAction* a : menu->actions())
        UpdateAction(a);
}

void CShellCommands::UpdateTracked()
{
    // Runs before the buttons are evaluated, so they show the state it leaves behind.
    if (onIdle)
        onIdle();
    for (auto it = m_tracked.begin(); it != m_tracked.end();) {
        QPointer<QAction> guard(*it);
        if (!guard) {
            it = m_tracked.erase(it);
            continue;
        }
        UpdateAction(*it);
        ++it;
    }
}

void CShellCommands::ExpandRecent(QMenu* menu)
{
    QAction* placeholder = nullptr;
    // actions() returns a list of its own, so removing items from the menu does not disturb the
    // loop.
    for (QAction* a : menu->actions()) {
        // This test must come first: the first recent item has the same id as the placeholder and
        // only the property tells them apart.
        if (a->property(kRecentProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        } else if (IdOf(a) == menus::kRecentFilePlaceholder) {
            placeholder = a;
        }
    }
    if (!placeholder)
        return;
    const QStringList files = recentFiles ? recentFiles() : QStringList();
    // The placeholder shows only when there are no files, but stays in the menu to mark the place
    // for the next expansion.
    placeholder->setVisible(files.isEmpty());
    placeholder->setEnabled(false);
    placeholder->setProperty(kRecentProperty, false);
    for (int i = 0; i < files.size() && i < 5; ++i) {
        QString shown = UserPathDisplay(files[i]);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The digit becomes the mnemonic: "R&D.bmp" as first file reads "&1 R&&D.bmp". The path is
        // substituted last, so a "%1" inside it is left alone.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), menu);
        a->setProperty(kIdProperty, menus::kRecentFilePlaceholder + i);
        a->setProperty(kRecentProperty, true);
        a->setStatusTip(Prompt(menus::kRecentFilePlaceholder));
        connect(a, &QAction::triggered, this, [this, i] {
            if (openRecent)
                openRecent(i);
        });
        // Inserting each item before the placeholder keeps them in order, 1 to 5.
        menu->insertAction(placeholder, a);
    }
}
