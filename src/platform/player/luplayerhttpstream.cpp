#include "platform/player/luplayerhttpstream.h"

#include <cstring>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
// Bytes kept ahead of the reading position before the reply is left to wait.
constexpr qint64 MaxBufferedBytes = 8 * 1024 * 1024;
constexpr qint64 ReplyReadBufferBytes = 1024 * 1024;
// Bytes kept behind the reading position, so that the demuxer's look-backs need no new request.
constexpr qint64 KeptBehindBytes = 16 * 1024 * 1024;
// The player takes what a device offers as the whole of what it asked for: a read is offered only
// once this much (or the rest of the file) is at hand.
constexpr qint64 MinOfferedBytes = 256 * 1024;
} // namespace

LuPlayerHttpStream::LuPlayerHttpStream(const QUrl& url, QObject* parent)
    : QIODevice(parent)
    , m_url(url)
    , m_network(new QNetworkAccessManager(this))
{
}

LuPlayerHttpStream::~LuPlayerHttpStream()
{
    dropReply();
}

bool LuPlayerHttpStream::start()
{
    if (!QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    request(0);
    return true;
}

void LuPlayerHttpStream::request(qint64 from)
{
    dropReply();
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    m_replyOffset = -1;
    m_bufferStart = from;
    m_buffer.clear();
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(ReplyReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &LuPlayerHttpStream::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &LuPlayerHttpStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &LuPlayerHttpStream::onFinished);
}

void LuPlayerHttpStream::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void LuPlayerHttpStream::onMetaData()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-\\d+/(\\d+)$"));
        const auto match = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
        if (match.hasMatch()) {
            m_replyOffset = match.captured(1).toLongLong();
            m_size = match.captured(2).toLongLong();
        }
    } else if (status == 200) {
        // The whole file: the bytes before the wanted position are skipped as they come.
        m_replyOffset = 0;
        m_size = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    }
    if (m_replyOffset < 0 || m_size <= 0)
        onFinished();
}

void LuPlayerHttpStream::onReadyRead()
{
    if (!m_reply || m_replyOffset < 0)
        return;
    // Leave the rest in the reply while enough is at hand; reading resumes as the player reads.
    if (m_bufferStart + m_buffer.size() - pos() >= MaxBufferedBytes)
        return;
    QByteArray block = m_reply->readAll();
    const qint64 blockStart = m_replyOffset;
    m_replyOffset += block.size();
    const qint64 wanted = m_bufferStart + m_buffer.size();
    if (blockStart + block.size() <= wanted)
        return;
    if (blockStart < wanted)
        block.remove(0, int(wanted - blockStart));
    m_buffer.append(block);
    if (bytesAvailable() <= 0)
        return;
    // The player is handed the device only once it can read from it: a random-access device that
    // offers nothing when first read is taken as ended, and the container as broken.
    if (!m_headerSent) {
        m_headerSent = true;
        emit headerReceived();
    }
    emit readyRead();
}

void LuPlayerHttpStream::onFinished()
{
    if (!m_reply)
        return;
    const bool error = m_reply->error() != QNetworkReply::NoError || m_replyOffset < 0;
    if (!error)
        onReadyRead();
    if (!error && m_reply->bytesAvailable() > 0)
        return;
    dropReply();
    if (error) {
        m_broken = true;
        if (!m_headerSent)
            emit failed();
    }
    // The tail of the file is offered now that no more comes, and a broken reply ends the reader's
    // wait. Nothing else is announced: the player takes a readyRead with nothing to read at the end
    // of the file as its end, even when its demuxer is about to seek back from the file's index.
    if (error || bytesAvailable() > 0)
        emit readyRead();
}

bool LuPlayerHttpStream::seek(qint64 target)
{
    if (target < 0 || (m_size >= 0 && target > m_size))
        return false;
    QIODevice::seek(target);
    // A position outside the bytes at hand asks the server again.
    const qint64 end = m_bufferStart + m_buffer.size();
    if (target >= m_bufferStart && target <= end && (m_reply || end == m_size)) {
        onReadyRead();
    } else {
        m_broken = false;
        request(target);
    }
    return true;
}

bool LuPlayerHttpStream::atEnd() const
{
    return (m_size >= 0 && pos() >= m_size) || (m_broken && bytesAvailable() == 0);
}

qint64 LuPlayerHttpStream::bytesAvailable() const
{
    const qint64 atHand = qMax<qint64>(0, m_bufferStart + m_buffer.size() - pos());
    const bool restAtHand = m_size >= 0 && pos() + atHand >= m_size;
    if (atHand < MinOfferedBytes && !restAtHand && m_reply)
        return 0;
    return atHand;
}

qint64 LuPlayerHttpStream::readData(char* data, qint64 maxSize)
{
    const qint64 offset = pos() - m_bufferStart;
    const qint64 count = qMin(maxSize, qMin(bytesAvailable(), qint64(m_buffer.size()) - offset));
    if (offset < 0 || count <= 0)
        return m_broken ? -1 : 0;
    memcpy(data, m_buffer.constData() + offset, size_t(count));
    // Bytes behind the reader are not read again unless the player seeks back.
    if (offset + count > KeptBehindBytes) {
        const qint64 drop = offset + count - KeptBehindBytes;
        m_buffer.remove(0, int(drop));
        m_bufferStart += drop;
    }
    QMetaObject::invokeMethod(this, &LuPlayerHttpStream::onReadyRead, Qt::QueuedConnection);
    return count;
}
