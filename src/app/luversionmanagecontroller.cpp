#include "app/luversionmanagecontroller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include "app/lumainwindow.h"
#include "update/luupdatedialog.h"
#include "update/luupdatedownloadwidget.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "core/luutils.h"
#include "core/threadmanager.h"
#include "service/luhttpcheckversion.h"
#include "service/luhttpfiledownloader.h"
#include "widgets/lumessagebox.h"

const QString LuVersionManageController::s_buildNumber = QStringLiteral("4");

LuVersionManageController::LuVersionManageController()
    : QObject(nullptr)
{
    // The installer's file name is chosen when the first download starts (see startDownload).
    m_installerFile = new QFile(this);
    m_fileDownloader = new LuHttpFileDownloader(this);
    ThreadManager::httpThread()->start(QThread::InheritPriority);
    connectDownloader();
}

// The update dialog has no parent; the installer file and the downloader are children.
LuVersionManageController::~LuVersionManageController()
{
    delete m_updateDialog;
}

void LuVersionManageController::connectDownloader()
{
    connect(
        m_fileDownloader, &LuHttpFileDownloader::downloadFinished, this, &LuVersionManageController::downloadFinished);
    connect(
        m_fileDownloader, &LuHttpFileDownloader::downloadProgress, this, &LuVersionManageController::downloadProgress);
}

void LuVersionManageController::checkVersion()
{
    m_checkVersionRequest = new LuHttpCheckVersion;
    m_checkVersionRequest->moveToThread(ThreadManager::httpThread());
    connect(m_checkVersionRequest, &LuHttpCheckVersion::httpRequestFinished, this,
        &LuVersionManageController::httpCheckVersionRequestFinished, Qt::QueuedConnection);
    m_checkVersionRequest->startRequest();
}

void LuVersionManageController::httpCheckVersionRequestFinished(
    bool ok, int code, const QString& message, const VersionData& data)
{
    Q_UNUSED(code)
    Q_UNUSED(message)
    // The request deletes itself after its one answer.
    m_checkVersionRequest = nullptr;

    if (!ok) {
        LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 版本控制接口请求失败"));
        LuMessageBox::showMessage(
            QStringLiteral("网络不稳定，请检查您的网络设置！"), QStringLiteral("确认"), LuMainWindow::instance());
        QCoreApplication::quit();
        return;
    }

    if (s_buildNumber.toInt() >= data.buildId) {
        LuLogger::instance()->debugLog(QStringLiteral("LuVersionManageController 无需更新，正常启动"));
        emit checkVersionFinished();
        return;
    }

    m_versionData = data;
    if (!m_updateDialog) {
        m_updateDialog = new LuUpdateDialog(nullptr);
        m_updateDialog->downloadPage()->installEventFilter(this);
    }
    m_updateDialog->setVersionData(m_versionData);

    for (;;) {
        if (m_updateDialog->exec() == QDialog::Accepted) {
            if (startInstaller()) {
                QCoreApplication::quit();
                return;
            }
            // The installer was not started (its file no longer holds the checked installer, or it does
            // not run): the student is asked as after a failed download, then the offer is shown again.
            m_updateDialog->downloadPage()->setDownloadSucceeded(false);
            if (LuMessageBox::showQuestion(QStringLiteral("下载失败,是否重试？"), QStringLiteral("是"),
                    QStringLiteral("否"), LuMainWindow::instance())) {
                m_updateDialog->setCurrentPage(LuUpdateDialog::DownloadPage);
                startDownload();
            } else {
                m_updateDialog->setCurrentPage(LuUpdateDialog::DetailPage);
            }
            continue;
        }

        m_fileDownloader->abort();
        disconnect(m_fileDownloader, nullptr, this, nullptr);
        if (m_versionData.forceUpdate) {
            LuLogger::instance()->debugLog(
                QStringLiteral("LuVersionManageController 需要强制更新，用户取消，关闭程序"));
            QCoreApplication::quit();
        } else {
            LuLogger::instance()->debugLog(
                QStringLiteral("LuVersionManageController 不需强制更新，用户取消，正常启动"));
            emit checkVersionFinished();
        }
        return;
    }
}

void LuVersionManageController::startDownload()
{
    m_failurePending = false;

    // One file per run, created exclusively under a unique name in the user's private temporary folder, so
    // that nobody else can plant or replace the program that is started later. Retries rewrite it.
    if (m_installerFile->fileName().isEmpty()) {
        const QFileInfo installer(LuPathManager::instance()->installerPath());
        QTemporaryFile file(LuPathManager::instance()->privateTempDir() + installer.completeBaseName()
            + QStringLiteral("-XXXXXX.") + installer.suffix());
        file.setAutoRemove(false);
        if (file.open()) {
            m_installerFile->setFileName(file.fileName());
            file.close();
        } else {
            LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 无法创建安装包文件"));
        }
    }

    // The installer is run after the download: it may only come over TLS, or from this machine. Any other
    // address (and a missing file) fails at once, as an empty address does.
    QUrl url = QUrl(m_versionData.url, QUrl::TolerantMode);
    if (!m_versionData.url.isEmpty() && !LuServerSettings::isSecureEndpoint(url.toString())) {
        LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 安装包地址不安全"));
        url = QUrl();
    }
    if (m_installerFile->fileName().isEmpty())
        url = QUrl();
    m_fileDownloader->download(url, m_installerFile, -1);
}

void LuVersionManageController::downloadProgress(qint64 received, qint64 total)
{
    if (!m_updateDialog)
        return;
    LuUpdateDownloadWidget* page = m_updateDialog->downloadPage();
    // Without a known size there is no percentage to show; the bar keeps its place.
    if (total <= 0) {
        page->setProgressText(QStringLiteral("正在下载"));
        return;
    }
    page->setProgress(int(double(received) * 100 / double(total)));
}

void LuVersionManageController::downloadFinished(bool ok)
{
    if (!m_updateDialog)
        return;
    LuUpdateDownloadWidget* page = m_updateDialog->downloadPage();
    const bool succeeded = installerDigestMatches() && ok;
    page->setDownloadSucceeded(succeeded);
    if (!page->isVisible()) {
        // The student looks at another page: the dialog's buttons act on the stored flag, and a failure is
        // asked about when the download page is shown again.
        m_failurePending = !succeeded;
        return;
    }
    if (succeeded) {
        m_updateDialog->accept();
        return;
    }
    askRetry();
}

bool LuVersionManageController::installerDigestMatches() const
{
    // Computed on the GUI thread in one piece; the service may write the digest in either case.
    const QByteArray digest = LuUtils::fileMd5Hex(m_installerFile->fileName());
    return !m_versionData.fileMd5.isEmpty()
        && QString::fromLatin1(digest).compare(m_versionData.fileMd5.trimmed(), Qt::CaseInsensitive) == 0;
}

void LuVersionManageController::askRetry()
{
    m_failurePending = false;
    if (LuMessageBox::showQuestion(QStringLiteral("下载失败,是否重试？"), QStringLiteral("是"), QStringLiteral("否"),
            LuMainWindow::instance()))
        startDownload();
    else
        m_updateDialog->setCurrentPage(LuUpdateDialog::DetailPage);
}

void LuVersionManageController::askPendingRetry()
{
    if (m_failurePending && m_updateDialog && m_updateDialog->downloadPage()->isVisible())
        askRetry();
}

bool LuVersionManageController::eventFilter(QObject* watched, QEvent* event)
{
    // The question is asked after the page has been shown, outside the show event's delivery.
    if (m_updateDialog && watched == m_updateDialog->downloadPage() && event->type() == QEvent::Show
        && m_failurePending)
        QMetaObject::invokeMethod(this, &LuVersionManageController::askPendingRetry, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

bool LuVersionManageController::startInstaller()
{
    const QString path = m_installerFile->fileName();
    // The digest is taken again on the file as it is now, right before it runs.
    if (path.isEmpty() || !installerDigestMatches()) {
        LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 安装包校验失败"));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LuLogger::instance()->debugLog(QStringLiteral("LuVersionManageController 下载完成，启动安装包"));
    // The file itself is the program: no shell and no arguments. Quitting with nothing started would
    // end the program for good: a start that fails is a failed update.
    if (!QProcess::startDetached(path, QStringList())) {
        LuLogger::instance()->errorLog(QStringLiteral("LuVersionManageController 安装包启动失败"));
        return false;
    }
    return true;
}
