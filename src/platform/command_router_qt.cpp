#include "platform/command_router_qt.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

#include "platform/message_sink.h"

std::vector<CommandTarget*> CommandRoute::Targets() const
{
    std::vector<CommandTarget*> out;
    for (CommandTarget* t : {view, document, childFrame, mainFrame, application})
        if (t && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    return out;
}

// ---------------------------------------------------------------- registry

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {}

QAction* CommandRegistry::Add(UINT id, const QString& text, const QKeySequence& shortcut,
                              const QString& statusTip)
{
    QAction* action = Action(id);
    if (!action) {
        action = new QAction(this);
        action->setData(QVariant::fromValue<uint>(id));
        connect(action, &QAction::triggered, this, [this, id] { emit Triggered(id); });
        m_actions[id] = action;
    }
    action->setText(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setStatusTip(statusTip);
    return action;
}

QAction* CommandRegistry::Action(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<UINT> CommandRegistry::Ids() const
{
    std::vector<UINT> ids;
    ids.reserve(m_actions.size());
    for (const auto& entry : m_actions)
        ids.push_back(entry.first);
    return ids;
}

UINT CommandRegistry::IdOf(const QAction* action)
{
    if (!action)
        return 0;
    bool ok = false;
    const uint id = action->data().toUInt(&ok);
    return ok ? id : 0;
}

// ---------------------------------------------------------------- router

CommandRouter::CommandRouter(CommandRegistry* registry, CommandRouteProvider* provider, QObject* parent)
    : QObject(parent), m_registry(registry), m_provider(provider)
{
    connect(registry, &CommandRegistry::Triggered, this, &CommandRouter::OnTriggered);
}

CommandRouter::~CommandRouter()
{
    if (CurrentCommandDispatcher() == this)
        SetCommandDispatcher(nullptr);
}

void CommandRouter::InstallAsDispatcher() { SetCommandDispatcher(this); }

void CommandRouter::Post(UINT id)
{
    QPointer<CommandRouter> self(this);
    QTimer::singleShot(0, this, [self, id] {
        if (self)
            self->OnTriggered(id);
    });
}

bool CommandRouter::Route(UINT id)
{
    bool handled = false;
    // A command may destroy the window that owns this router (and the
    // targets after the one that ran it); nothing is touched once it has.
    QPointer<CommandRouter> self(this);
    if (m_provider) {
        for (CommandTarget* target : m_provider->CurrentRoute().Targets()) {
            if (target->OnCommand(id)) {
                handled = true;
                break;
            }
            if (!self)
                return false;
        }
    }
    if (self)
        emit Routed(id, handled);
    return handled;
}

CCmdUI CommandRouter::Evaluate(UINT id)
{
    CCmdUI ui(id);
    if (!m_provider) {
        ui.m_bEnabled = false;
        return ui;
    }
    const std::vector<CommandTarget*> targets = m_provider->CurrentRoute().Targets();
    // The first target with an update handler decides the state.
    for (CommandTarget* target : targets) {
        if (target->OnUpdateCommandUI(ui) || ui.m_bHandled) {
            ui.m_bHandled = true;
            return ui;
        }
    }
    // Without one, the command is enabled exactly when someone handles it.
    ui.m_bEnabled = std::any_of(targets.begin(), targets.end(),
                                [id](CommandTarget* t) { return t->HasCommandHandler(id); });
    return ui;
}

void CommandRouter::Apply(QAction* action, const CCmdUI& ui)
{
    if (action->isEnabled() != ui.m_bEnabled)
        action->setEnabled(ui.m_bEnabled);
    if (ui.m_bCheckSet) {
        if (!action->isCheckable())
            action->setCheckable(true);
        const bool checked = ui.m_nCheck != 0;
        if (action->isChecked() != checked)
            action->setChecked(checked);
    }
    if (ui.m_bTextSet) {
        const QString text = QString::fromStdString(ui.m_strText);
        if (action->text() != text)
            action->setText(text);
    }
}

void CommandRouter::UpdateAction(UINT id)
{
    if (QAction* action = m_registry->Action(id))
        Apply(action, Evaluate(id));
}

void CommandRouter::UpdateActions(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        const UINT id = CommandRegistry::IdOf(action);
        if (id != 0)
            Apply(action, Evaluate(id));
    }
}

void CommandRouter::UpdateActions()
{
    for (UINT id : m_registry->Ids())
        UpdateAction(id);
}

void CommandRouter::WatchMenu(QMenu* menu)
{
    if (!menu)
        return;
    QPointer<QMenu> guard(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, guard] { UpdateActions(guard.data()); });
}

void CommandRouter::OnTriggered(UINT id)
{
    // An update may lag behind: a shortcut can fire for a command that
    // has just become unavailable, so ask again before dispatching.
    try {
        const CCmdUI ui = Evaluate(id);
        if (!ui.m_bEnabled) {
            UpdateAction(id);
            return;
        }
        Route(id); // may destroy this router: nothing follows
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(false); // a command short of memory says so, wherever it gave up
    } catch (const std::exception& e) {
        qWarning("command %u failed: %s", id, e.what());
    } catch (...) {
        qWarning("command %u failed", id);
    }
}

// ---------------------------------------------------------------- gate

namespace {
bool g_gateOff = false; // tests only
} // namespace

void ShortcutGate::SetOffForTests(bool off) { g_gateOff = off; }

ShortcutGate::ShortcutGate(QWidget* frame) : QObject(frame), m_frame(frame)
{
    qApp->installEventFilter(this);
}

ShortcutGate::~ShortcutGate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ShortcutGate::Watch(QAction* action)
{
    if (!action)
        return;
    action->installEventFilter(this);
    m_actions.emplace_back(action);
}

std::vector<const QAction*> ShortcutGate::Matching(const QKeyCombination& key) const
{
    std::vector<const QAction*> out;
    const QKeySequence pressed(key);
    for (const QPointer<QAction>& a : m_actions)
        if (a && a->isEnabled())
            for (const QKeySequence& s : a->shortcuts())
                if (s.matches(pressed) == QKeySequence::ExactMatch) {
                    out.push_back(a);
                    break;
                }
    return out;
}

bool ShortcutGate::OwnWindow(const QWidget* window) const
{
    if (window == m_frame)
        return true;
    const bool bar = qobject_cast<const QDockWidget*>(window) || qobject_cast<const QToolBar*>(window);
    return bar && window->parentWidget() && window->parentWidget()->window() == m_frame;
}

bool ShortcutGate::KeysTakenWhole() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const QWidget* active = QApplication::activeWindow();
    if (active && !OwnWindow(active))
        return true;
    // The menu bar has the focus exactly while it is in its keyboard mode.
    return qobject_cast<const QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

bool ShortcutGate::InElsewhere(const QWidget* widget) const
{
    for (const QPointer<QWidget>& place : m_elsewhere)
        if (place && widget && (place == widget || place->isAncestorOf(widget)))
            return true;
    return false;
}

bool ShortcutGate::HeldBack(const QKeyCombination& key) const
{
    if (m_chordTaken || KeysTakenWhole())
        return true;
    QWidget* focus = QApplication::focusWidget();
    // The widget's own say first: a key it takes for itself is its own.
    if (WidgetTakes(focus, key))
        return true;
    if (ChoosesItems(focus) && ListKey(key))
        return true;
    if (EditsText(focus)) {
        if (TextKey(key))
            return true;
        // While the user types there, nothing of the picture's runs: a key
        // the field has no use for does not reach the picture either.
        if (m_isDocumentCommand) {
            const std::vector<const QAction*> actions = Matching(key);
            if (std::any_of(actions.begin(), actions.end(), m_isDocumentCommand))
                return true;
        }
    }
    if (ReadsText(focus) && ReadKey(key))
        return true;
    if (InElsewhere(focus) && m_isDocumentCommand) {
        const std::vector<const QAction*> actions = Matching(key);
        return std::any_of(actions.begin(), actions.end(), m_isDocumentCommand);
    }
    return false;
}

namespace {

Qt::KeyboardModifiers ModifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

void ShortcutGate::TakeChord()
{
    m_chordTaken = true;
    m_chordWindow = QApplication::activeWindow();
}

void ShortcutGate::TrackChord(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers own = ModifierOf(key.key());
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    if (key.type() == QEvent::KeyRelease) {
        // The chord ends with its last modifier, however the server counts
        // the one going up.
        if (own && !(held & ~own))
            m_chordTaken = false;
        return;
    }
    if (own) {
        // Alt in a menu closes it (and leaves the menu bar): Alt+Backspace
        // there is the menu's to the end.
        if (!m_chordTaken && KeysTakenWhole())
            TakeChord();
    } else if (!held) {
        m_chordTaken = false; // a release lost on the way
    }
}

bool ShortcutGate::eventFilter(QObject* watched, QEvent* event)
{
    if (g_gateOff)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Accepted, the override sends the key on as a key press and no
        // shortcut runs.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        TrackChord(*keyEvent);
        const QKeyCombination key = keyEvent->keyCombination();
        if (!Matching(key).empty() && HeldBack(key)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!watched->isWidgetType())
            break;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        TrackChord(*keyEvent);
        // The rest of a chord begun in a menu that has closed since is
        // nobody's: not the picture's either, where the focus went back.
        if (event->type() == QEvent::KeyPress && m_chordTaken && !KeysTakenWhole()
            && !Matching(keyEvent->keyCombination()).empty())
            return true;
        break;
    }
    case QEvent::WindowDeactivate:
        // The window the chord began in lost the activation (Alt+Tab to
        // another program): the modifier's release goes there, and the
        // chord is over for us.
        if (m_chordTaken && (watched == m_chordWindow || !m_chordWindow))
            m_chordTaken = false;
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            m_chordTaken = false;
        break;
    case QEvent::Shortcut:
        // One of the actions' shortcuts after an override that went
        // elsewhere: the key is lost rather than acted on. Other windows'
        // shortcuts (a dialog's Esc) are theirs.
        if (std::find(m_actions.begin(), m_actions.end(), watched) != m_actions.end()
            && HeldBack(static_cast<QShortcutEvent*>(event)->key()[0]))
            return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool WidgetTakes(QWidget* widget, const QKeyCombination& key)
{
    if (!widget)
        return false;
    // Asked of the widget alone, past every filter (this gate's too), as
    // Qt asks it before a shortcut runs.
    QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
    ask.ignore();
    static_cast<QObject*>(widget)->event(&ask);
    return ask.isAccepted();
}

bool ChoosesItems(const QWidget* widget)
{
    if (qobject_cast<const QAbstractItemView*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && !combo->isEditable();
}

bool EditsText(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

bool ReadsText(const QWidget* widget)
{
    constexpr Qt::TextInteractionFlags kSelectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isReadOnly() && (text->textInteractionFlags() & kSelectable);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly() && (plain->textInteractionFlags() & kSelectable);
    return false;
}

bool ReadKey(const QKeyCombination& key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (key.key()) {
    case Qt::Key_C:
    case Qt::Key_Insert: return mods == Qt::ControlModifier;
    case Qt::Key_Delete:
    case Qt::Key_X: return false; // nothing to delete or cut
    default: return ListKey(key);   // the caret and page keys, select-all
    }
}

bool ListKey(const QKeyCombination& key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier));
    case Qt::Key_Delete: return mods == Qt::NoModifier;
    case Qt::Key_A:
    case Qt::Key_X: return mods == Qt::ControlModifier;
    default: return false;
    }
}

bool TextKey(const QKeyCombination& key)
{
    constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier, kCtrl = Qt::ControlModifier,
                                    kBoth = Qt::ShiftModifier | Qt::ControlModifier;
    struct EditKey {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    static const EditKey keys[] = {
        {Qt::Key_Left, {}},       {Qt::Key_Left, kShift},   {Qt::Key_Left, kCtrl},       {Qt::Key_Left, kBoth},
        {Qt::Key_Right, {}},      {Qt::Key_Right, kShift},  {Qt::Key_Right, kCtrl},      {Qt::Key_Right, kBoth},
        {Qt::Key_Home, {}},       {Qt::Key_Home, kShift},   {Qt::Key_End, {}},           {Qt::Key_End, kShift},
        {Qt::Key_Home, kCtrl},    {Qt::Key_Home, kBoth},    {Qt::Key_End, kCtrl},        {Qt::Key_End, kBoth},
        {Qt::Key_Up, {}},         {Qt::Key_Up, kShift},     {Qt::Key_Down, {}},          {Qt::Key_Down, kShift},
        {Qt::Key_PageUp, {}},     {Qt::Key_PageUp, kShift}, {Qt::Key_PageDown, {}},      {Qt::Key_PageDown, kShift},
        {Qt::Key_Delete, {}},     {Qt::Key_Delete, kCtrl},  {Qt::Key_Delete, kShift},    {Qt::Key_Backspace, {}},
        {Qt::Key_Backspace, kShift}, {Qt::Key_Backspace, kCtrl}, {Qt::Key_Insert, kCtrl}, {Qt::Key_Insert, kShift},
        {Qt::Key_A, kCtrl},       {Qt::Key_C, kCtrl},       {Qt::Key_X, kCtrl},          {Qt::Key_V, kCtrl},
    };
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return std::any_of(std::begin(keys), std::end(keys),
                       [&](const EditKey& k) { return k.key == key.key() && k.mods == mods; });
}
