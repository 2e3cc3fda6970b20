#include "connection/luenginelogupload.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "core/luenginelogcopy.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "service/luhttpuploadfiles.h"

namespace {
const QString s_copyPrefix = QStringLiteral("tempAgoraSDK-");
} // namespace

void LuEngineLogUpload::start(QThread* thread, QObject* context, const Finished& finished)
{
    const QString path = LuEngineLogCopy::make();
    if (path.isEmpty()) {
        // Nothing to send: answer as a failed upload would, after the caller's own call.
        QTimer::singleShot(0, context, [finished] { finished(QString()); });
        return;
    }

    auto* request = new LuHttpUploadFiles;
    request->setFilePaths({ path });
    if (thread) {
        ThreadManager::ensureStarted(thread);
        request->moveToThread(thread);
    }
    // The copy goes as soon as the answer is there, on the request's thread, whether or not the
    // context still exists to hear the answer.
    QObject::connect(
        request, &LuHttpUploadFiles::sigUploadFinished, request,
        [path](bool, int, const QString&, const QStringList&) { QFile::remove(path); }, Qt::DirectConnection);
    QObject::connect(request, &LuHttpUploadFiles::sigUploadFinished, context,
        [finished](bool, int, const QString&, const QStringList& urls) { finished(urls.value(0)); });
    request->startRequest();
}

QStringList LuEngineLogUpload::copies()
{
    return QDir(LuPathManager::instance()->privateTempDir())
        .entryList({ s_copyPrefix + QStringLiteral("*.log") }, QDir::Files);
}
