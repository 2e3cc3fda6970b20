#pragma once

#include <QObject>
#include <QString>

#include "core/lusingleton.h"
#include "model/versiondata.h"

class QFile;
class LuHttpCheckVersion;
class LuHttpFileDownloader;
class LuUpdateDialog;

// Asks the service at every start whether a newer build exists. No newer build: checkVersionFinished(),
// on which the program shows its main window. A newer build: the update dialog offers it; accepting
// downloads the installer into the user's private temporary folder, checks its MD5 digest against the
// service's, starts it as a detached process and quits. Declining quits on a forced update and emits
// checkVersionFinished() otherwise. A failed check quits after a notice. GUI thread only; instance()
// creates it (and starts the HTTP worker thread) on the first call.
class LuVersionManageController : public QObject, public LuSingleton<LuVersionManageController> {
    Q_OBJECT

public:
    // The program's own build number, compared as a decimal integer with the service's buildId.
    static const QString s_buildNumber;

    // Sends the version check; called once per start.
    void checkVersion();
    // (Re)starts the installer download; the update dialog calls it when the student asks for the update.
    void startDownload();

signals:
    // The program may start. Emitted at most once.
    void checkVersionFinished();

public slots:
    void httpCheckVersionRequestFinished(bool ok, int code, const QString& message, const VersionData& data);
    void downloadFinished(bool ok);
    void downloadProgress(qint64 received, qint64 total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LuSingleton<LuVersionManageController>;

    LuVersionManageController();
    ~LuVersionManageController() override;

    void connectDownloader();
    bool installerDigestMatches() const;
    void askRetry();
    void askPendingRetry();
    // Checks the digest again and starts the installer; false (with an error-log line) when it did not start.
    bool startInstaller();

    LuUpdateDialog* m_updateDialog = nullptr;
    VersionData m_versionData;
    LuHttpCheckVersion* m_checkVersionRequest = nullptr;
    QFile* m_installerFile = nullptr;
    LuHttpFileDownloader* m_fileDownloader = nullptr;
    // A download failed while the download page was not shown; the student hears of it when the page
    // comes back.
    bool m_failurePending = false;
};
