#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The media of the stand-in player, read over HTTP as a random-access device: every seek away from
// the bytes at hand asks the server for the rest of the file from there ("Range: bytes=N-"). The
// player decodes such a device as it would a local file, so it can seek in containers whose
// demuxers refuse seeks on a plain stream. A server that ignores Range is read from the start and
// the bytes before the wanted position skipped. Redirects stay on the same origin; no credential
// is sent. GUI thread only.
class LuPlayerHttpStream : public QIODevice {
    Q_OBJECT

public:
    explicit LuPlayerHttpStream(const QUrl& url, QObject* parent = nullptr);
    ~LuPlayerHttpStream() override;

    // Opens for reading and asks for the file; headerReceived or failed follows.
    bool start();

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

signals:
    // The server answered with the file's size and the first bytes are at hand: the device can be
    // handed to the player.
    void headerReceived();
    // The file cannot be had (refused connection, HTTP error, no size): nothing more follows.
    void failed();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void request(qint64 from);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void dropReply();

    QUrl m_url;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    qint64 m_size = -1;
    // The bytes at hand start at m_bufferStart; bytes of a reply before m_skipTo are dropped.
    QByteArray m_buffer;
    qint64 m_bufferStart = 0;
    qint64 m_replyOffset = 0;
    bool m_headerSent = false;
    bool m_broken = false;
};
