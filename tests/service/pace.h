#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
class Response;
} // namespace httplib

namespace lutest {

// How the service talks on a home network rather than at memory speed. Zero members leave that side
// alone, so a default Pace changes nothing.
struct Pace {
    // Answer bodies go out at this rate; 0: as fast as the socket takes them.
    qint64 bytesPerSecond = 0;
    // Bytes written at a time when paced.
    int pieceBytes = 64 * 1024;
    // Wait before the answer (status line and headers) goes out.
    int firstByteDelayMs = 0;
    // After this many bytes of a body nothing more is sent; the connection stays open until the client
    // leaves or the service stops. Negative: never.
    qint64 stallAfterBytes = -1;
    // Request bodies (uploads) are read at this rate; 0: as fast as they come.
    qint64 readBytesPerSecond = 0;
    // After this many bytes of a request body nothing more is read (the sender's buffers fill and the
    // upload stalls) until the service stops; the request is then answered 503. Negative: never.
    qint64 readStallAfterBytes = -1;

    // Whether answer bodies are held back at all (rate or stall).
    bool pacesBodies() const { return bytesPerSecond > 0 || stallAfterBytes >= 0; }
    bool isSet() const
    {
        return pacesBodies() || firstByteDelayMs > 0 || readBytesPerSecond > 0 || readStallAfterBytes >= 0;
    }
};

// "2M", "64k", "500000": a number of bytes, with k = 1000 and M = 1000000 (as network rates are
// given); nullopt for anything else.
std::optional<qint64> parseByteSize(const QString& text);

// Waits up to ms milliseconds; false when the service stops meanwhile.
using StopAwareWait = std::function<bool(int ms)>;

// Lets the bytes of one body out at a pace: before a piece is written, admit() says how much of it may
// go and holds the caller until then. One object per body, used from the thread that writes it.
class Pacer {
public:
    Pacer(const Pace& pace, StopAwareWait wait);

    // bytes of the body written so far, and how many the writer would write next. Answers how many may
    // be written now (at most wanted, one piece when paced), after waiting for their turn; 0 when the
    // body ends here: the service stops, or the body stalls, in which case the connection is held
    // until clientThere() turns false or the service stops.
    std::size_t admit(qint64 sent, std::size_t wanted, const std::function<bool()>& clientThere);

private:
    Pace m_pace;
    StopAwareWait m_wait;
    std::optional<std::chrono::steady_clock::time_point> m_start;
};

// Keeps a reader of a request body at the pace's read rate, and holds it at the pace's read stall:
// call it after each part read, with the bytes read so far. False when the service stops meanwhile.
class ReadPacer {
public:
    ReadPacer(const Pace& pace, StopAwareWait wait);
    bool advance(qint64 received);

private:
    qint64 m_rate;
    qint64 m_stallAfter;
    StopAwareWait m_wait;
    std::chrono::steady_clock::time_point m_start;
};

// Makes body the response's content, sent at the pace. The library must not cut the body to a
// requested range itself: answer ranges before (the request's parsed ranges cleared).
void setPacedContent(httplib::Response& response, const QByteArray& body, const std::string& contentType,
    const Pace& pace, StopAwareWait wait);

// "bytes=a-" or "bytes=a-b" (last = -1 for "a-"); false for anything else (several ranges, suffix
// ranges).
bool parseByteRange(const std::string& header, qint64* first, qint64* last);

// The content type of a served file, by its extension.
std::string contentTypeOf(const QString& fileName);

} // namespace lutest
