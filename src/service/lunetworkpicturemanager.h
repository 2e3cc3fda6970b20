#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include "core/lusingleton.h"

// The picture cache of the GUI thread: maps picture URLs to their downloaded files and announces
// every saved picture. The map lives in memory only and grows for the whole run. Created by the first
// instance() call, on the GUI thread.
class LuNetWorkPictureManager : public QObject, public LuSingleton<LuNetWorkPictureManager> {
    Q_OBJECT

public:
    // The local path of a downloaded picture; otherwise "" after asking the picture downloader for
    // it. Callers then wait for netWorkPictureDownLoadFinishedSignal.
    QString netWorkPicturePath(const QString& url);

signals:
    void netWorkPictureDownLoadFinishedSignal(QString url, QString path);

public slots:
    void netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path);

private:
    friend class LuSingleton<LuNetWorkPictureManager>;

    LuNetWorkPictureManager();

    QMap<QString, QString> m_pictures;
};
