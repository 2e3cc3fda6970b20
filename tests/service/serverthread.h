#pragma once

#include <QMetaObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace lutest {

// A server object living on a thread of its own: made by its owner, moved to the thread, opened
// and closed there, each time waiting until the thread has done it.
template <typename Server> class ServerThread {
public:
    ServerThread() = default;
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread() { stop(); }

    // Takes `server`, starts the thread and runs `open` on it; when that fails everything is
    // stopped again and false returned. `close` runs on the thread right before the server is
    // deleted there.
    bool start(const QString& name, Server* server, const std::function<bool(Server*)>& open,
        std::function<void(Server*)> close)
    {
        stop();
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(name);
        m_server = server;
        m_close = std::move(close);
        server->moveToThread(m_thread.get());
        m_thread->start();
        bool opened = false;
        QMetaObject::invokeMethod(
            server, [server, &open, &opened] { opened = open(server); }, Qt::BlockingQueuedConnection);
        if (!opened)
            stop();
        return opened;
    }

    void stop()
    {
        if (!m_thread)
            return;
        Server* server = m_server;
        std::function<void(Server*)> close = std::move(m_close);
        QMetaObject::invokeMethod(
            server,
            [server, &close] {
                if (close)
                    close(server);
                delete server;
            },
            Qt::BlockingQueuedConnection);
        m_server = nullptr;
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }

    bool isRunning() const { return m_thread != nullptr; }
    // The server while running, else null. Only its thread-safe members may be called from here.
    Server* server() const { return m_server; }

private:
    std::unique_ptr<QThread> m_thread;
    Server* m_server = nullptr;
    std::function<void(Server*)> m_close;
};

} // namespace lutest
