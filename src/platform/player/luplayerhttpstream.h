#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The media of the stand-in player, read over HTTP as a random-access device of the file's true
// size. Every byte that arrives is kept, so the demuxer's look-backs and its trip to the index at
// the file's end and back cost nothing once fetched. A read where nothing has arrived yet gives
// nothing and is followed by readyRead once bytes are there; the end comes only at the file's end.
// The file is fetched from the first missing byte at or after the reading position: a seek just
// ahead of the bytes on their way waits for them, any other seek to missing bytes asks the server
// for the rest of the file from there ("Range: bytes=N-"). A server that ignores Range sends the
// file from its start, and every byte of it is kept.
// The transfer is bounded by a stall: no byte for stallTimeoutMs while bytes are wanted ends the
// stream with failed(), and so does a reply that breaks off or ends short of the file's size.
// Redirects stay on the same origin; no credential is sent. GUI thread only.
class LuPlayerHttpStream : public QIODevice {
    Q_OBJECT

public:
    LuPlayerHttpStream(const QUrl& url, int stallTimeoutMs, QObject* parent = nullptr);
    ~LuPlayerHttpStream() override;

    // Opens for reading and asks for the file; headerReceived or failed follows.
    bool start();

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    bool atEnd() const override;
    // The rest of the file from the reading position, as a file would tell: the player takes a
    // device that offers nothing before its end as ended, and a short read as the whole of what it
    // asked for. A read gives all it asks for (or the rest of the file) or, until that has arrived,
    // nothing, and readyRead follows once it has.
    qint64 bytesAvailable() const override;

    // The player is about to seek. Its source reads this device wherever it stands, on every
    // readyRead, but its seeks reach the device later, as queued calls: bytes announced in between
    // would go to the demuxer as those of the place it has just sought to. Until the seek arrives
    // (or SeekExpectedMs has passed, for a seek that lands where the source stands), arriving bytes
    // are kept but not announced.
    void expectSeek();

    // The bytes at hand from the reading position on.
    qint64 bytesAtHand() const;
    // Whether the transfer failed; nothing more comes then.
    bool isBroken() const { return m_broken; }
    // Bytes of the file received so far (each byte once).
    qint64 bytesReceived() const;

signals:
    // The server answered with the file's size and the first bytes are at hand: the device can be
    // handed to the player.
    void headerReceived();
    // The file cannot be had (refused connection, HTTP error, no size, a stall, a reply ending short):
    // nothing more follows.
    void failed();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void request(qint64 from);
    // Asks for the first missing byte at or after the reading position, unless the reply on its way
    // brings it soon.
    void fetchWanted();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    // readyRead for a reader that found too little, once its bytes are at hand and no seek is due.
    void announceWanted();
    void fail(const char* why);
    void dropReply();
    // The first byte at or after pos that has not arrived; m_size when all have.
    qint64 firstMissing(qint64 pos) const;
    void keep(qint64 offset, const QByteArray& bytes);

    QUrl m_url;
    int m_stallTimeoutMs;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    qint64 m_size = -1;
    // The whole file, valid in the ranges of m_have (start -> end, exclusive, disjoint, merged).
    QByteArray m_data;
    QMap<qint64, qint64> m_have;
    // The file offset the reply's next byte belongs to; -1 until its header is read.
    qint64 m_replyOffset = -1;
    // Where the current reply was asked to start.
    qint64 m_replyFrom = 0;
    bool m_headerSent = false;
    bool m_broken = false;
    // The last read found less than it asked for: readyRead follows once that much is at hand.
    bool m_readerWaiting = false;
    qint64 m_wantedBytes = 0;
    // A seek of the player is on its way: readyRead waits for it.
    bool m_seekExpected = false;
    QTimer m_seekExpectedTimer;
    // Restarted on every byte received while a reply runs.
    QTimer m_stallTimer;
};
