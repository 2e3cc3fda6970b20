/*
 * Slows down bodies by comparing the bytes moved so far with a schedule that runs from a start
 * time, and waiting when they are early. Pacer does so for answers and ReadPacer for uploads, both
 * through waitForTurn() and a wait that ends early when the service stops. setPacedContent() ties
 * a Pacer to the provider that httplib calls for each piece. The helpers for sizes, ranges and
 * content types hold no state.
 */
#include "pace.h"

#include <QFileInfo>

#include <httplib.h>

#include <algorithm>
#include <memory>

namespace lutest {

namespace {
    using Clock = std::chrono::steady_clock;

    // Waits until the moment when `bytes` bytes are due at `rate` bytes a second after `start`.
    bool waitForTurn(Clock::time_point start, qint64 bytes, qint64 rate, const StopAwareWait& wait)
    {
        // The schedule is absolute, so delays elsewhere are made up rather than added. At 128000
        // bytes a second, 64000 bytes are due after 500 ms; a call at 200 ms waits 300. The rate
        // must be above 0.
        const auto due = start + std::chrono::microseconds(bytes * 1000000 / rate);
        const auto early = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
        if (early <= 0)
            return true;
        // Rounded up, so that a remainder under a millisecond does not become a wait of 0.
        return wait(int((early + 999) / 1000));
    }
} // namespace

// Fractions are taken: "1.5M" gives 1500000. The k may be in either case, but a small "m" is
// refused.
std::optional<qint64> parseByteSize(const QString& text)
{
    QString number = text.trimmed();
    qint64 unit = 1;
    if (number.endsWith(QLatin1Char('k'), Qt::CaseInsensitive)) {
        unit = 1000;
        number.chop(1);
    } else if (number.endsWith(QLatin1Char('M'))) {
        unit = 1000 * 1000;
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Checked on the double, before it is narrowed to qint64.
    if (!ok || value < 0 || value * double(unit) > 1e15)
        return std::nullopt;
    return qint64(value * double(unit));
}

Pacer::Pacer(const Pace& pace, StopAwareWait wait)
    : m_pace(pace)
    , m_wait(std::move(wait))
{
}

std::size_t Pacer::admit(qint64 sent, std::size_t wanted, const std::function<bool()>& clientThere)
{
    // The clock starts at the first piece, not at construction, so time spent before the body does
    // not count as credit.
    if (!m_start)
        m_start = Clock::now();
    if (m_pace.stallAfterBytes >= 0 && sent >= m_pace.stallAfterBytes) {
        // A stalled answer: not a byte more, and no end either, as long as somebody listens.
        while (clientThere() && m_wait(100)) { }
        return 0;
    }
    // The limits are applied in turn. With a stall after 100000 bytes and pieces of 65536, the
    // first call admits 65536, the second 34464 and the third stalls. A piece is at least 1 byte,
    // as 0 would mean the end.
    std::size_t admitted = wanted;
    if (m_pace.bytesPerSecond > 0)
        admitted = std::min(admitted, std::size_t(std::max(1, m_pace.pieceBytes)));
    if (m_pace.stallAfterBytes >= 0)
        admitted = std::min(admitted, std::size_t(m_pace.stallAfterBytes - sent));
    // Waits for the bytes already sent, not for the new piece, so the first piece leaves at once.
    if (m_pace.bytesPerSecond > 0 && !waitForTurn(*m_start, sent, m_pace.bytesPerSecond, m_wait))
        return 0;
    return admitted;
}

// Unlike in Pacer the clock starts here, so create it just before reading begins.
ReadPacer::ReadPacer(const Pace& pace, StopAwareWait wait)
    : m_rate(pace.readBytesPerSecond)
    , m_stallAfter(pace.readStallAfterBytes)
    , m_wait(std::move(wait))
    , m_start(Clock::now())
{
}

// A stall has no check for the client and so always ends in false.
bool ReadPacer::advance(qint64 received)
{
    if (m_stallAfter >= 0 && received >= m_stallAfter) {
        // Nothing more is read; the wait ends only with the service.
        while (m_wait(100)) { }
        return false;
    }
    if (m_rate <= 0)
        return true;
    return waitForTurn(m_start, received, m_rate, m_wait);
}

void setPacedContent(httplib::Response& response, const QByteArray& body, const std::string& contentType,
    const Pace& pace, StopAwareWait wait)
{
    if (body.isEmpty() || !pace.pacesBodies()) {
        response.set_content(body.toStdString(), contentType);
        return;
    }
    // The provider runs after this function has returned, so it needs its own hold on the body and
    // on the one pacer whose start time lasts across calls.
    const auto data = std::make_shared<QByteArray>(body);
    const auto pacer = std::make_shared<Pacer>(pace, std::move(wait));
    response.set_content_provider(std::size_t(body.size()), contentType,
        [data, pacer](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // The offset is the number of bytes already sent. When 0 is admitted the provider
            // returns false, which makes httplib break off the body.
            const std::size_t n = pacer->admit(qint64(offset), length, [&sink] { return sink.is_writable(); });
            return n > 0 && sink.write(data->constData() + offset, n);
        });
}

// Both ends are inclusive: "bytes=100-199" gives 100 and 199. The outputs may be changed even when
// the result is false, and the caller must compare them with the body's size.
bool parseByteRange(const std::string& header, qint64* first, qint64* last)
{
    const QByteArray value = QByteArray::fromStdString(header).trimmed();
    if (!value.startsWith("bytes=") || value.contains(','))
        return false;
    const QByteArray byteRange = value.mid(6);
    const int dash = byteRange.indexOf('-');
    // A dash in front is a suffix range such as "bytes=-500", which is refused here.
    if (dash <= 0)
        return false;
    bool ok = false;
    *first = byteRange.left(dash).toLongLong(&ok);
    if (!ok)
        return false;
    const QByteArray end = byteRange.mid(dash + 1);
    *last = -1;
    if (!end.isEmpty()) {
        *last = end.toLongLong(&ok);
        if (!ok || *last < *first)
            return false;
    }
    return true;
}

std::string contentTypeOf(const QString& fileName)
{
    static const std::pair<const char*, const char*> types[]
        = { { "webm", "video/webm" }, { "mp4", "video/mp4" }, { "mp3", "audio/mpeg" }, { "wav", "audio/wav" },
              { "ogg", "audio/ogg" }, { "png", "image/png" }, { "jpg", "image/jpeg" }, { "jpeg", "image/jpeg" },
              { "gif", "image/gif" }, { "bmp", "image/bmp" }, { "svg", "image/svg+xml" },
              { "html", "text/html;charset=UTF-8" }, { "js", "text/javascript" }, { "css", "text/css" },
              { "json", "application/json" }, { "xml", "application/xml" }, { "txt", "text/plain;charset=UTF-8" } };
    // Only the part after the last dot counts, in any case: "Photo.PNG" is a PNG image, and an
    // unlisted ending gets the general binary type.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto& type : types) {
        if (suffix == QLatin1String(type.first))
            return type.second;
    }
    return "application/octet-stream";
}

} // namespace lutest
