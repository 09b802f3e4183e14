#include "platform/command_router_qt.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <exception>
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

void ModalShortcutGate::Watch(QAction* action)
{
    if (action)
        action->installEventFilter(this);
}

bool ModalShortcutGate::Blocked() { return QApplication::activeModalWidget() != nullptr; }

bool ModalShortcutGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && Blocked())
        return true;
    return QObject::eventFilter(watched, event);
}
