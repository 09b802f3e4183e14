// A Wayland compositor (weston) of a test's own: its socket in a private
// runtime folder, ended with the test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "../real_paint.h"

class Weston {
public:
    // backend: "headless-backend.so" (no input, no X), or "x11-backend.so",
    // a window on the test's X server through which xdotool reaches the
    // compositor's pointer as a user's would.
    Weston(const QString& socket, const QString& backend, const QStringList& more = {}) : m_socket(socket)
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty() || !m_runtime.isValid())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!backend.startsWith(QLatin1String("x11")))
            env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(weston, QStringList{"--backend=" + backend, "--socket=" + socket, "--idle-time=0"} + more);
        if (!m_process.waitForStarted(10000))
            return;
        // Ready once its socket takes a connection.
        realpaint::WaitUntil([&] { return Answers() || m_process.state() == QProcess::NotRunning; }, 60000);
    }
    ~Weston()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool Running() const { return m_process.state() == QProcess::Running && Answers(); }
    QString Output() { return QString::fromLocal8Bit(m_process.readAll()); }
    // The variables a client needs to reach it.
    QStringList ClientEnvironment() const
    {
        return {"WAYLAND_DISPLAY=" + m_socket, "XDG_RUNTIME_DIR=" + m_runtime.path()};
    }

private:
    bool Answers() const
    {
        const QByteArray path = QFile::encodeName(m_runtime.filePath(m_socket));
        sockaddr_un address{};
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()) + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return up;
    }

    QString m_socket;
    QTemporaryDir m_runtime; // private to its owner, as a runtime folder must be
    QProcess m_process;
};
