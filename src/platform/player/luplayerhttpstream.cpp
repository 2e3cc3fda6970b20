#include "platform/player/luplayerhttpstream.h"

#include <cstring>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
// The largest file kept: a preview longer than this is refused rather than held in memory.
constexpr qint64 MaxFileBytes = 512 * 1024 * 1024;
// A missing byte this far ahead of the reply's next byte is waited for rather than asked for anew.
constexpr qint64 WaitAheadBytes = 512 * 1024;
// The longest a seek of the player may take to reach this device; a seek that lands where the
// player's source already stands never does.
constexpr int SeekExpectedMs = 1000;
} // namespace

LuPlayerHttpStream::LuPlayerHttpStream(const QUrl& url, int stallTimeoutMs, QObject* parent)
    : QIODevice(parent)
    , m_url(url)
    , m_stallTimeoutMs(stallTimeoutMs)
    , m_network(new QNetworkAccessManager(this))
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this]() { fail("the transfer stalled"); });
    m_seekExpectedTimer.setSingleShot(true);
    connect(&m_seekExpectedTimer, &QTimer::timeout, this, [this]() {
        m_seekExpected = false;
        announceWanted();
    });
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
    m_replyFrom = from;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &LuPlayerHttpStream::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &LuPlayerHttpStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &LuPlayerHttpStream::onFinished);
    // The first request's wait for an answer is the opener's to bound; later ones are part of the
    // transfer.
    if (m_headerSent)
        m_stallTimer.start(m_stallTimeoutMs);
}

void LuPlayerHttpStream::dropReply()
{
    m_stallTimer.stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void LuPlayerHttpStream::fail(const char* why)
{
    if (m_broken)
        return;
    qWarning("LuPlayer: %s at byte %lld of %lld", why, m_replyOffset, m_size);
    m_broken = true;
    dropReply();
    emit failed();
}

void LuPlayerHttpStream::onMetaData()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qint64 offset = -1;
    qint64 size = -1;
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-\\d+/(\\d+)$"));
        const auto match = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
        if (match.hasMatch()) {
            offset = match.captured(1).toLongLong();
            size = match.captured(2).toLongLong();
        }
    } else if (status == 200) {
        // The whole file from its start, whatever was asked for.
        offset = 0;
        size = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    }
    if (offset < 0 || size <= 0 || size > MaxFileBytes || (m_size >= 0 && size != m_size)) {
        fail("the server gave no usable size");
        return;
    }
    if (m_size < 0) {
        m_size = size;
        m_data.resize(int(size));
    }
    m_replyOffset = offset;
}

void LuPlayerHttpStream::onReadyRead()
{
    if (!m_reply || m_replyOffset < 0)
        return;
    const QByteArray block = m_reply->readAll();
    if (block.isEmpty())
        return;
    if (m_replyOffset + block.size() > m_size) {
        fail("the server sent more than the file's size");
        return;
    }
    keep(m_replyOffset, block);
    m_replyOffset += block.size();
    if (m_reply && m_replyOffset < m_size)
        m_stallTimer.start(m_stallTimeoutMs);
    else
        m_stallTimer.stop();
    if (!m_headerSent) {
        // The player is handed the device once there is something to read.
        if (bytesAtHand() <= 0)
            return;
        m_headerSent = true;
        emit headerReceived();
    }
    // Only a reader that found too little hears of new bytes: the player pushes whatever it is offered
    // on readyRead, so an offer while it seeks elsewhere would hand it bytes of the wrong place.
    announceWanted();
}

void LuPlayerHttpStream::expectSeek()
{
    m_seekExpected = true;
    m_seekExpectedTimer.start(SeekExpectedMs);
}

void LuPlayerHttpStream::announceWanted()
{
    if (!m_readerWaiting || m_seekExpected || m_broken)
        return;
    if (bytesAtHand() < m_wantedBytes && firstMissing(pos()) < m_size)
        return;
    m_readerWaiting = false;
    emit readyRead();
}

void LuPlayerHttpStream::onFinished()
{
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError && m_reply->error() != QNetworkReply::OperationCanceledError) {
        fail(qPrintable(m_reply->errorString()));
        return;
    }
    onReadyRead();
    if (m_broken || !m_reply)
        return;
    if (m_replyOffset < m_size) {
        // The server ended the answer before the file's end: the rest is not coming.
        fail("the answer ended short of the file's size");
        return;
    }
    dropReply();
    fetchWanted();
}

void LuPlayerHttpStream::keep(qint64 offset, const QByteArray& bytes)
{
    memcpy(m_data.data() + offset, bytes.constData(), size_t(bytes.size()));
    qint64 start = offset;
    qint64 end = offset + bytes.size();
    // Merge with every range that touches [start, end).
    auto it = m_have.upperBound(start);
    if (it != m_have.begin()) {
        auto previous = std::prev(it);
        if (previous.value() >= start)
            it = previous;
    }
    while (it != m_have.end() && it.key() <= end) {
        start = qMin(start, it.key());
        end = qMax(end, it.value());
        it = m_have.erase(it);
    }
    m_have.insert(start, end);
}

qint64 LuPlayerHttpStream::firstMissing(qint64 pos) const
{
    auto it = m_have.upperBound(pos);
    if (it != m_have.begin()) {
        --it;
        if (it.value() > pos)
            return it.value();
    }
    return pos;
}

qint64 LuPlayerHttpStream::bytesAtHand() const
{
    if (m_size < 0)
        return 0;
    return qMax<qint64>(0, firstMissing(pos()) - pos());
}

qint64 LuPlayerHttpStream::bytesReceived() const
{
    qint64 total = 0;
    for (auto it = m_have.cbegin(); it != m_have.cend(); ++it)
        total += it.value() - it.key();
    return total;
}

void LuPlayerHttpStream::fetchWanted()
{
    if (m_broken || m_size < 0)
        return;
    const qint64 need = firstMissing(pos());
    if (need >= m_size)
        return;
    if (m_reply) {
        // A server that ignores ranges sends the whole file whatever is asked: wait for it.
        if (m_replyOffset < 0 || (m_replyFrom > 0 && m_replyOffset < m_replyFrom))
            return;
        if (need >= m_replyOffset && need - m_replyOffset <= WaitAheadBytes)
            return;
    }
    request(need);
}

bool LuPlayerHttpStream::seek(qint64 target)
{
    if (target < 0 || (m_size >= 0 && target > m_size))
        return false;
    QIODevice::seek(target);
    m_readerWaiting = false;
    m_seekExpected = false;
    m_seekExpectedTimer.stop();
    fetchWanted();
    return true;
}

bool LuPlayerHttpStream::atEnd() const
{
    return m_broken || (m_size >= 0 && pos() >= m_size);
}

qint64 LuPlayerHttpStream::bytesAvailable() const
{
    if (m_broken || m_size < 0 || pos() >= m_size)
        return 0;
    return m_size - pos();
}

qint64 LuPlayerHttpStream::readData(char* data, qint64 maxSize)
{
    if (m_broken)
        return -1;
    const qint64 count = qMin(maxSize, m_size - pos());
    if (count <= 0)
        return 0;
    if (bytesAtHand() < count) {
        m_readerWaiting = true;
        m_wantedBytes = count;
        fetchWanted();
        return 0;
    }
    memcpy(data, m_data.constData() + pos(), size_t(count));
    // The read moves the position on (after this returns): ask for what is missing from there.
    QMetaObject::invokeMethod(this, &LuPlayerHttpStream::fetchWanted, Qt::QueuedConnection);
    return count;
}
