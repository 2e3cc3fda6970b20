/*
 * Serves in-memory files, generated zero files and folders over httplib, with faults that can be
 * switched on: ignored ranges, slow or cut bodies, and routes that stay silent. The setters fill a
 * mutex-guarded State; registerRoutes() installs one pre-routing handler that looks the path up,
 * records a hit, copies the settings and answers. The body is sent later by a content provider
 * working from those copies, which returns to the State only to wait or to mark its hit as
 * aborted. Handler and provider share ownership of the State, so it outlives the StaticFiles
 * object while a request is running.
 */
#include "staticfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace lutest {

namespace {

    // The size is passed explicitly because the samples contain zero bytes, at which a plain
    // C-string conversion would stop.
    QByteArray fromBytes(const char* data, size_t size)
    {
        return QByteArray(data, int(size));
    }

} // namespace

// Everything the handler threads and the owner share; each access goes through mutex.
struct StaticFiles::State {
    struct Entry {
        QByteArray data;
        // Zero files: their size; the data stay empty.
        qint64 zeroSize = -1;
    };

    mutable std::mutex mutex;
    std::condition_variable silentReleased;
    // Waiters remember this number and wake when it differs. Unlike a flag it needs no reset, so
    // requests arriving after a release wait again.
    quint64 releaseGeneration = 0;
    QMap<QString, Entry> files;
    // URL prefix to directory. The map is walked in key order and the first prefix that matches
    // decides, even when the file is missing there.
    QMap<QString, QString> folders;
    // Path to the longest wait in milliseconds.
    QMap<QString, int> silent;
    bool ignoreRange = false;
    // For chunkBytes, delayMs and cutAfter, 0 switches the effect off.
    int chunkBytes = 0;
    int delayMs = 0;
    qint64 cutAfter = 0;
    Pace pace;
    QDateTime lastModified = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QList<Hit> hits;
    // Bumped by clearHits(), so that a body still being sent never marks a newer hit.
    quint64 hitsGeneration = 0;

    // Looks up the file of a path; false when the path is not served.
    bool find(const QString& path, Entry* entry) const
    {
        // The caller must hold the mutex; find() does not lock. An exact path added by addFile()
        // or addZeroFile() wins over a folder holding the same name.
        const auto it = files.constFind(path);
        if (it != files.constEnd()) {
            *entry = it.value();
            return true;
        }
        for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
            if (!path.startsWith(folder.key()))
                continue;
            // With prefix "/media/", the path "/media/a.webm" leaves "a.webm". The prefix has to
            // end in a slash: QDir::filePath() returns an absolute path unchanged, so a remainder
            // of "/a.webm" would point outside the root and be refused below.
            const QString relative = path.mid(folder.key().size());
            // Both sides are made canonical, with ".." and symbolic links resolved, so that the
            // prefix test compares real locations. A file that does not exist gives an empty path.
            const QString root = QDir(folder.value()).canonicalPath();
            const QString file = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
            // The added slash keeps a sibling such as /srv/media2 from passing for a root of
            // /srv/media.
            if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
                return false;
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly))
                return false;
            // The file is read whole and anew for each request, so a change on disk shows up in
            // the next answer.
            entry->data = source.readAll();
            entry->zeroSize = -1;
            return true;
        }
        return false;
    }
};

StaticFiles::StaticFiles()
    : m_state(std::make_shared<State>())
{
}

StaticFiles::~StaticFiles()
{
    // Ends the waits of requests still in progress, which keep the State alive through their own
    // pointers.
    releaseSilent();
}

void StaticFiles::addFile(const QString& urlPath, const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    State::Entry entry;
    entry.data = data;
    m_state->files.insert(urlPath, entry);
}

// No memory is set aside for the size; the provider produces the zeros block by block. A size of 0
// still counts as a zero file, since only negative values mean ordinary data.
void StaticFiles::addZeroFile(const QString& urlPath, qint64 size)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    State::Entry entry;
    entry.zeroSize = size;
    m_state->files.insert(urlPath, entry);
}

void StaticFiles::addFolder(const QString& urlPrefix, const QString& dir)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->folders.insert(urlPrefix, dir);
}

// A silent route wins over a file at the same path. It answers 503 after maxWaitMs, or earlier
// when releaseSilent() is called.
void StaticFiles::addSilentRoute(const QString& urlPath, int maxWaitMs)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->silent.insert(urlPath, maxWaitMs);
}

void StaticFiles::releaseSilent()
{
    {
        // The number changes under the mutex, so a waiter cannot test it and fall asleep between
        // the change and the notification.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->releaseGeneration;
    }
    m_state->silentReleased.notify_all();
}

// Affects exact paths only: a folder may still serve the same path, and a body already being sent
// keeps its own reference to the data.
void StaticFiles::removeFile(const QString& urlPath)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->files.remove(urlPath);
}

void StaticFiles::setIgnoreRange(bool on)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->ignoreRange = on;
}

void StaticFiles::setPace(const Pace& pace)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pace = pace;
}

void StaticFiles::setPacing(int chunkBytes, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->chunkBytes = chunkBytes;
    m_state->delayMs = delayMs;
}

// The limit is a position in the file, not a count of bytes sent: with 1000, a range starting at
// 600 gets 400 bytes, and one starting at 1000 gets none.
void StaticFiles::setCutAfter(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->cutAfter = bytes;
}

void StaticFiles::setLastModified(const QDateTime& time)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->lastModified = time;
}

QDateTime StaticFiles::lastModified() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->lastModified;
}

void StaticFiles::addSamples()
{
    addFile(QStringLiteral("/samples/a.png"), samplePng());
    addFile(QStringLiteral("/samples/b.jpg"), sampleJpg());
    addFile(QStringLiteral("/samples/c.gif"), sampleGif());
    addFile(QStringLiteral("/samples/d.bmp"), sampleBmp());
    addFile(QStringLiteral("/samples/work.xml"), sampleWorkXml());
    addFile(QStringLiteral("/samples/companion.xml"), sampleCompanionXml());
    addFile(QStringLiteral("/samples/score.xml"), sampleScoreXml());
}

QByteArray StaticFiles::samplePng()
{
    static const char s_data[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00"
                                 "\x00\x00\x02\x08\x03\x00\x00\x00\x45\x68\xfd"
                                 "\x16\x00\x00\x00\x03\x50\x4c\x54\x45\x30\x80\xc0\x23\xf6\x82\xb1\x00\x00\x00\x0b\x49"
                                 "\x44\x41\x54\x08\xd7\x63\x60\x00\x01\x00\x00"
                                 "\x06\x00\x01\x66\xf4\xc9\x6c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The literal's terminating zero is not part of the image, hence the - 1; the other image
    // samples do the same.
    return fromBytes(s_data, sizeof(s_data) - 1);
}

QByteArray StaticFiles::sampleJpg()
{
    static const char s_data[] = "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff"
                                 "\xdb\x00\x43\x00\x10\x0b\x0c\x0e\x0c\x0a\x10"
                                 "\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23\x25\x1d\x28\x3a\x33"
                                 "\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40"
                                 "\x44\x57\x45\x37\x38\x50\x6d\x51\x57\x5f\x62\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78"
                                 "\x5c\x65\x67\x63\xff\xdb\x00\x43\x01\x11\x12"
                                 "\x12\x18\x15\x18\x2f\x1a\x1a\x2f\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63\x63\x63\x63"
                                 "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
                                 "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
                                 "\x63\x63\x63\x63\x63\x63\x63\x63\x63\xff\xc0"
                                 "\x00\x11\x08\x00\x02\x00\x02\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x15"
                                 "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
                                 "\x00\x00\x00\x00\x00\x00\x00\x04\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00"
                                 "\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc4"
                                 "\x00\x14\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05\xff"
                                 "\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00"
                                 "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11"
                                 "\x00\x3f\x00\x98\x02\xa2\x9f\xff\xd9";
    return fromBytes(s_data, sizeof(s_data) - 1);
}

QByteArray StaticFiles::sampleGif()
{
    static const char s_data[] = "\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xf0\x00\x00\x30\x80\xc0\x00\x00\x00\x21\xf9"
                                 "\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00"
                                 "\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3b";
    return fromBytes(s_data, sizeof(s_data) - 1);
}

QByteArray StaticFiles::sampleBmp()
{
    static const char s_data[] = "\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00"
                                 "\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00"
                                 "\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                 "\x00\xc0\x80\x30\xc0\x80\x30\x00\x00\xc0\x80"
                                 "\x30\xc0\x80\x30\x00\x00";
    return fromBytes(s_data, sizeof(s_data) - 1);
}

// Two entries that differ in kind: a single word with sentence false, and a full sentence with
// true.
QByteArray StaticFiles::sampleWorkXml()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<works>\n"
                             "  <work>\n"
                             "    <image>http://127.0.0.1/samples/a.png</image>\n"
                             "    <audioQuestion>http://127.0.0.1/samples/q1.mp3</audioQuestion>\n"
                             "    <audioAnswer>http://127.0.0.1/samples/a1.mp3</audioAnswer>\n"
                             "    <question>What is this?</question>\n"
                             "    <answer>apple</answer>\n"
                             "    <sentence>false</sentence>\n"
                             "  </work>\n"
                             "  <work>\n"
                             "    <image>http://127.0.0.1/samples/b.jpg</image>\n"
                             "    <audioQuestion>http://127.0.0.1/samples/q2.mp3</audioQuestion>\n"
                             "    <audioAnswer>http://127.0.0.1/samples/a2.mp3</audioAnswer>\n"
                             "    <question>What do you like?</question>\n"
                             "    <answer>I like apples.</answer>\n"
                             "    <sentence>true</sentence>\n"
                             "  </work>\n"
                             "</works>\n");
}

QByteArray StaticFiles::sampleCompanionXml()
{
    // The first URL stands on a line of its own, so its text carries line breaks and spaces that a
    // reader has to trim. Colours come both as #rrggbb and as a name.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<root>\n"
        "  <h5CoursewareUrl>\n"
        "    http://127.0.0.1/courseware/index.html\n"
        "  </h5CoursewareUrl>\n"
        "  <h5CoursewareNextPageUrl>http://127.0.0.1/courseware/next.html</h5CoursewareNextPageUrl>\n"
        "  <pptCoursewareUrl>http://127.0.0.1/courseware/slides.ppt</pptCoursewareUrl>\n"
        "  <teachingPlanUrl>http://127.0.0.1/courseware/plan.pdf</teachingPlanUrl>\n"
        "  <pageProgressBarInfos>\n"
        "    <pageProgressBarInfo index=\"1\">\n"
        "      <step><color>#ff0000</color><second>10</second></step>\n"
        "      <step><color>#00ff00</color><second>30</second></step>\n"
        "    </pageProgressBarInfo>\n"
        "    <pageProgressBarInfo index=\"2\">\n"
        "      <step><color>blue</color><second>15</second></step>\n"
        "    </pageProgressBarInfo>\n"
        "  </pageProgressBarInfos>\n"
        "</root>\n");
}

// The chapter score is the mean of its two words: (90 + 81) / 2 = 85.5.
QByteArray StaticFiles::sampleScoreXml()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<result>\n"
                             "  <read_chapter total_score=\"85.5\">\n"
                             "    <read_word total_score=\"90\"/>\n"
                             "    <read_word total_score=\"81\"/>\n"
                             "  </read_chapter>\n"
                             "</result>\n");
}

// Takes over the server's only pre-routing handler, replacing one set before. Paths not served
// here are returned as Unhandled and go on to the server's ordinary routes.
void StaticFiles::registerRoutes(httplib::Server& server)
{
    std::shared_ptr<State> shared = m_state;
    server.set_pre_routing_handler([shared](const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.path);
        std::unique_lock<std::mutex> lock(shared->mutex);
        const bool silent = shared->silent.contains(path);
        State::Entry entry;
        if (!silent && !shared->find(path, &entry))
            return httplib::Server::HandlerResponse::Unhandled;

        // Index and generation together identify this hit later, when the provider runs after the
        // handler has returned. The hit is recorded before any waiting, so a request still held
        // back is already counted.
        const int hitIndex = shared->hits.size();
        const quint64 hitsGeneration = shared->hitsGeneration;
        shared->hits.append(Hit { QString::fromStdString(request.method), path,
            QString::fromStdString(request.get_header_value("Range")), false });

        if (silent) {
            const quint64 generation = shared->releaseGeneration;
            // wait_for() gives up the mutex while it sleeps, so other requests and the setters go
            // on meanwhile. Timeout and release lead to the same 503.
            shared->silentReleased.wait_for(lock, std::chrono::milliseconds(shared->silent.value(path)),
                [&] { return shared->releaseGeneration != generation; });
            response.status = 503;
            response.set_content("released", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }

        // Copied under the lock, so that one response keeps the same settings to its end; a setter
        // called meanwhile affects later requests.
        const bool ignoreRange = shared->ignoreRange;
        const int chunkBytes = shared->chunkBytes;
        const int delayMs = shared->delayMs;
        const qint64 cutAfter = shared->cutAfter;
        const Pace pace = shared->pace;
        const QDateTime modified = shared->lastModified;
        // Waits that releaseSilent() (and the destructor) cut short.
        const quint64 generation = shared->releaseGeneration;
        // Returns true when the full time has passed and false when a release cut it short. The
        // generation dates from the request, so a release that came before the wait began also
        // ends it at once.
        const StopAwareWait wait = [shared, generation](int ms) {
            std::unique_lock<std::mutex> guard(shared->mutex);
            return !shared->silentReleased.wait_for(
                guard, std::chrono::milliseconds(ms), [&] { return shared->releaseGeneration != generation; });
        };
        // Has to come before wait(), which locks the same non-recursive mutex and would otherwise
        // deadlock. It also lets other requests run during the delay.
        lock.unlock();
        if (pace.firstByteDelayMs > 0 && !wait(pace.firstByteDelayMs)) {
            response.status = 503;
            response.set_content("released", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }

        // The library would cut the body to the requested ranges by itself; ranges are answered
        // here, or deliberately not at all.
        const_cast<httplib::Request&>(request).ranges.clear();

        const qint64 size = entry.zeroSize >= 0 ? entry.zeroSize : entry.data.size();
        // HTTP dates use English names and GMT, hence the C locale and the conversion to UTC. The
        // default time reads "Thu, 02 Jan 2020 03:04:05 GMT".
        response.set_header("Last-Modified",
            QLocale::c().toString(modified.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString());
        if (!ignoreRange)
            response.set_header("Accept-Ranges", "bytes");

        qint64 first = 0;
        qint64 last = size - 1;
        response.status = 200;
        qint64 rangeFirst = 0;
        qint64 rangeLast = 0;
        // A Range header that parseByteRange() does not accept is passed over, and the whole file
        // goes out with 200.
        if (!ignoreRange && request.has_header("Range")
            && parseByteRange(request.get_header_value("Range"), &rangeFirst, &rangeLast)) {
            // Nothing to send from the end onwards. For an empty file this holds even for a range
            // starting at 0.
            if (rangeFirst >= size) {
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(size));
                response.set_content("", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            first = rangeFirst;
            // A negative end means an open range, and an end past the file is pulled back. With
            // size 1000, first 200 and no end, last is 999, the length 800 and the header "bytes
            // 200-999/1000".
            last = rangeLast < 0 ? size - 1 : std::min(rangeLast, size - 1);
            response.status = 206;
            response.set_header("Content-Range",
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
        }

        // An empty file has last = -1 and so length 0. The lower bound keeps a negative difference
        // from becoming a huge size_t.
        const qint64 length = std::max<qint64>(0, last - first + 1);
        // Shares the bytes by reference count and keeps them alive for the provider after entry is
        // gone.
        const QByteArray data = entry.data;
        const bool zeros = entry.zeroSize >= 0;
        const auto pacer = std::make_shared<Pacer>(pace, wait);
        // httplib calls the provider repeatedly until length bytes are written; returning false
        // breaks the transfer off early.
        response.set_content_provider(size_t(length), "application/octet-stream",
            [shared, hitIndex, hitsGeneration, data, zeros, first, chunkBytes, delayMs, cutAfter, pacer](
                size_t offset, size_t remaining, httplib::DataSink& sink) {
                // offset counts from the start of the body, so a range response has to add its
                // first byte to find the place in the file.
                const qint64 position = first + qint64(offset);
                // Without a chunk size, blocks are at most 1 MiB (1 << 20 bytes).
                size_t n = std::min(remaining, chunkBytes > 0 ? size_t(chunkBytes) : size_t(1 << 20));
                if (cutAfter > 0) {
                    if (position >= cutAfter)
                        return false;
                    // With cutAfter 1000 and chunks of 300 from position 0, the blocks are 300,
                    // 300, 300 and 100 bytes; the next call then returns false.
                    n = std::min(n, size_t(cutAfter - position));
                }
                n = pacer->admit(qint64(offset), n, [&sink] { return sink.is_writable(); });
                // A body ended here or by cutAfter is not marked as aborted; that mark is for a
                // failed write or a sink no longer writable.
                if (n == 0)
                    return false;
                bool written = false;
                if (zeros) {
                    const std::string block(n, '\0');
                    written = sink.write(block.data(), n);
                } else {
                    written = sink.write(data.constData() + position, n);
                }
                if (!written || !sink.is_writable()) {
                    std::lock_guard<std::mutex> guard(shared->mutex);
                    // After clearHits() the index may lie past the end of the list or belong to
                    // another request, so the mark is then dropped.
                    if (shared->hitsGeneration == hitsGeneration)
                        shared->hits[hitIndex].aborted = true;
                    return false;
                }
                // Follows each block, the last one included. This is a plain sleep, which
                // releaseSilent() does not shorten.
                if (delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                return true;
            });
        // Returned before any of the body is sent; the provider set above does that afterwards.
        return httplib::Server::HandlerResponse::Handled;
    });
}

// Returns a copy, so the caller can walk it while new requests are being recorded.
QList<StaticFiles::Hit> StaticFiles::hits() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->hits;
}

// Path and method must both match exactly, so a HEAD is counted apart from a GET of the same file.
int StaticFiles::hitCount(const QString& urlPath, const QString& method) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return int(std::count_if(m_state->hits.cbegin(), m_state->hits.cend(),
        [&](const Hit& hit) { return hit.path == urlPath && hit.method == method; }));
}

void StaticFiles::clearHits()
{
    // The list and its generation change under one lock, so a provider sees either both old or
    // both new.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->hits.clear();
    ++m_state->hitsGeneration;
}

} // namespace lutest
