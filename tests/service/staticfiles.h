#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

#include "pace.h"

namespace httplib {
class Server;
} // namespace httplib

namespace lutest {

// Static files for the download tests and the sample data: files from memory or from a folder,
// served with HEAD and single byte ranges ("Range: bytes=a-" or "bytes=a-b" answer 206 with
// Content-Range; a range past the end answers 416). Options: ignore Range (always 200 with the
// whole file), pace the body in small chunks, and "silent" paths that never answer (a request waits
// until released or until its bound expires). Every request to a served path is recorded.
// Thread-safe; the routes keep the shared state alive as long as the server holds them.
class StaticFiles {
public:
    // One request to a served path.
    struct Hit {
        QString method;
        QString path;
        // The Range header as sent; "" when none.
        QString range;
        // The client went away before the body was sent in full.
        bool aborted = false;
    };

    StaticFiles();
    // Releases the silent requests.
    ~StaticFiles();
    StaticFiles(const StaticFiles&) = delete;
    StaticFiles& operator=(const StaticFiles&) = delete;

    // urlPath starts with "/".
    void addFile(const QString& urlPath, const QByteArray& data);
    // A file of size zero bytes made on the fly, for sizes beyond memory.
    void addZeroFile(const QString& urlPath, qint64 size);
    // The files below dir under urlPrefix ("/files/" + relative path); ".." never leaves dir.
    void addFolder(const QString& urlPrefix, const QString& dir);
    // Requests to urlPath are held without an answer until releaseSilent() or maxWaitMs.
    void addSilentRoute(const QString& urlPath, int maxWaitMs = 30000);
    void releaseSilent();
    void removeFile(const QString& urlPath);

    void setIgnoreRange(bool on);
    // Bodies go out at this pace (on top of setPacing and setCutAfter). A stalled body holds its
    // connection until the client leaves or releaseSilent() is called (the destructor calls it).
    void setPace(const Pace& pace);
    // Bodies go out in chunks of chunkBytes with delayMs after each; 0 turns pacing off.
    void setPacing(int chunkBytes, int delayMs);
    // Bodies break off (connection closed) once this many bytes of the file have been sent; 0 for
    // never.
    void setCutAfter(qint64 bytes);
    // Sent as Last-Modified with every file; 2020-01-02 03:04:05 UTC at start.
    void setLastModified(const QDateTime& time);
    QDateTime lastModified() const;

    // Sample pictures and XML documents under "/samples/": a.png, b.jpg, c.gif, d.bmp, work.xml,
    // companion.xml, score.xml.
    void addSamples();
    static QByteArray samplePng();
    static QByteArray sampleJpg();
    static QByteArray sampleGif();
    static QByteArray sampleBmp();
    static QByteArray sampleWorkXml();
    static QByteArray sampleCompanionXml();
    static QByteArray sampleScoreXml();

    // Installs the routes as the server's pre-routing handler, which answers before any mount point
    // or route of the server; other paths fall through. A server has one pre-routing handler.
    void registerRoutes(httplib::Server& server);

    QList<Hit> hits() const;
    // Requests of one method to one path.
    int hitCount(const QString& urlPath, const QString& method = QStringLiteral("GET")) const;
    void clearHits();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lutest
