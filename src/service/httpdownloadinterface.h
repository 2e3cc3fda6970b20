#pragma once

#include <atomic>

#include <QObject>
#include <QString>

// The listener side of one resumable download task. Lives on the network thread; its signals reach
// receivers on other threads queued. Only the cancelled flag is written from outside.
class HttpDownloadInterface : public QObject {
    Q_OBJECT

public:
    // Moves the object to the network thread and starts that thread. Qt refuses the move for an
    // object that has a parent, which then stays on its creating thread.
    explicit HttpDownloadInterface(QObject* parent = nullptr);

    void setTaskId(int id);
    int taskId() const;
    // Takes effect when the task's next data arrive: the task ends without a finish signal and
    // leaves its ".tmp" and ".cfg" files for a later resume.
    void cancel();
    bool isCancelled() const;

signals:
    void sigDownloadProgress(int percent, int taskId);
    // ok: the target path; failure: the target path or a message.
    void sigDownFinished(bool ok, QString pathOrMessage, int taskId);

private:
    int m_id = -1;
    std::atomic<bool> m_cancelled { false };
};
