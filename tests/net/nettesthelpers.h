#pragma once

// Helpers shared by the network tests: pointing the client at the local service, collecting
// answers on the GUI thread and reading the log files.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "service/luhttprequest.h"

namespace nettest {

inline void setServerApi(const QString& url)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), url);
    settings.sync();
}

// One answer of a request as the GUI thread received it.
struct Answer {
    bool ok = false;
    int code = 0;
    QString message;
    QThread* thread = nullptr;
};

// Collects the untyped answers of requests on the thread it lives on, and tells when they are gone.
// (A request disconnects everything before it deletes itself, destroyed() included, so it is
// watched through a guarded pointer.)
class AnswerRecorder : public QObject {
public:
    void watch(LuHttpRequest* request)
    {
        connect(
            request, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
                answers.append({ ok, code, message, QThread::currentThread() });
            });
        watched.append(request);
    }

    int destroyed() const
    {
        int count = 0;
        for (const QPointer<QObject>& object : watched)
            count += object.isNull() ? 1 : 0;
        return count;
    }

    QList<Answer> answers;
    QList<QPointer<QObject>> watched;
};

// Every text file below the log folder, concatenated.
inline QString allLogText()
{
    QString text;
    QDirIterator it(LuPathManager::instance()->logDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll());
    }
    return text;
}

inline QString logText(const QString& suffix)
{
    QString text;
    QDirIterator it(LuPathManager::instance()->logDir(), { QStringLiteral("*") + suffix }, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll());
    }
    return text;
}

inline int countOf(const QString& haystack, const QString& needle)
{
    return haystack.count(needle);
}

} // namespace nettest
