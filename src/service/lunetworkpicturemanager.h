#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The picture cache of the GUI thread: maps picture URLs to their downloaded files and announces
// every saved picture. The map lives in memory only and grows for the whole run.
class LuNetWorkPictureManager : public QObject {
    Q_OBJECT

public:
    // Created on the first call, on the GUI thread.
    static LuNetWorkPictureManager* instance();

    // The local path of a downloaded picture; otherwise "" after asking the picture downloader for
    // it. Callers then wait for netWorkPictureDownLoadFinishedSignal.
    QString netWorkPicturePath(const QString& url);

signals:
    void netWorkPictureDownLoadFinishedSignal(QString url, QString path);

public slots:
    void netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path);

private:
    LuNetWorkPictureManager();

    QMap<QString, QString> pictures;
};
