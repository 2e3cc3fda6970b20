#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include "core/lusingleton.h"

// The picture cache of the GUI thread: maps picture URLs to their downloaded files and announces
// every saved picture. The map lives in memory only and grows for the whole run. Created by the first
// instance() call, on the GUI thread.
// A picture view watches the URL it shows (watchPicture) and is handed that picture alone when it
// arrives, so that a page of many views does not wake every view for every picture.
class LuNetWorkPictureManager : public QObject, public LuSingleton<LuNetWorkPictureManager> {
    Q_OBJECT

public:
    // The local path of a downloaded picture; otherwise "" after asking the picture downloader for
    // it. Callers then wait for netWorkPictureDownLoadFinishedSignal, or watch the URL.
    QString netWorkPicturePath(const QString& url);

    // Every later download of url is handed to receiver->netWorkPictureDownLoadFinished(url, path),
    // before netWorkPictureDownLoadFinishedSignal, until unwatchPicture(url, receiver). A receiver
    // unwatches before it is destroyed. Watching the same URL twice hands it over twice.
    template <typename Receiver> void watchPicture(const QString& url, Receiver* receiver)
    {
        m_watchers[url].append(Watcher { receiver, [](QObject* object, const QString& u, const QString& p) {
                                            static_cast<Receiver*>(object)->netWorkPictureDownLoadFinished(u, p);
                                        } });
    }
    void unwatchPicture(const QString& url, QObject* receiver);

signals:
    void netWorkPictureDownLoadFinishedSignal(QString url, QString path);

public slots:
    void netWorkPictureDownLoadFinishedSlot(const QString& url, const QString& path);

private:
    friend class LuSingleton<LuNetWorkPictureManager>;

    struct Watcher {
        QObject* receiver;
        void (*deliver)(QObject* receiver, const QString& url, const QString& path);
    };

    LuNetWorkPictureManager();
    bool isWatching(const QString& url, const QObject* receiver) const;

    QMap<QString, QString> m_pictures;
    QHash<QString, QVector<Watcher>> m_watchers;
};
