#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace lutest {

class LocalService;

// The version check ("/qm-client/profile/2/4") and the installer download of the local service.
// By default the check answers the sample version, build 4 (nothing to update), and the installer is
// a small shell script that writes the path it was started from into a marker file, named by the
// environment variable LU_INSTALLER_MARKER or else by its first argument. Tests script the version
// record and how the installer is served. Thread-safe; must outlive the service's handling.
class UpdateRoutes {
public:
    static constexpr const char* s_versionPath = "/qm-client/profile/2/4";
    static constexpr const char* s_installerRoute = "/download/Update.exe";
    static constexpr const char* s_markerVariable = "LU_INSTALLER_MARKER";

    // Adds both routes to the service.
    explicit UpdateRoutes(LocalService& service);
    ~UpdateRoutes();
    UpdateRoutes(const UpdateRoutes&) = delete;
    UpdateRoutes& operator=(const UpdateRoutes&) = delete;

    static QByteArray installerBody();
    // MD5 of installerBody() as 32 upper-case hexadecimal digits.
    static QString installerMd5();
    QString installerUrl() const;

    // The sample version record: build 4, the served installer and its digest.
    QJsonObject sampleVersion() const;
    // A newer build (5) of the served installer; md5 defaults to the installer's digest.
    QJsonObject newerVersion(bool forced, const QString& md5 = installerMd5()) const;
    // What "versionInfo" holds from now on (an empty object: the sample again); removeVersionInfo()
    // answers data without it.
    void setVersionInfo(const QJsonObject& info);
    void removeVersionInfo();

    // Sends the installer in chunks without a Content-Length, so the client knows no total size; the
    // body pauses for 400 ms after its first chunk.
    // The first call with true takes the server's pre-routing handler (a server has one): not for a
    // service that also serves StaticFiles.
    void setInstallerChunked(bool on);
    // Holds every installer answer until releaseInstaller(); a released answer fails with the given
    // HTTP status (200 sends the installer). Stopping the service needs the hold released first.
    void holdInstaller();
    void releaseInstaller(int status);
    // Number of installer requests that are waiting in the hold.
    int heldRequests() const;
    // Number of installer requests received. The installer is served outside the service's route
    // table (which always sends a length), so LocalService::requests() does not list them.
    int installerRequests() const;

private:
    struct State;
    static QJsonObject sampleVersionAt(const QString& baseUrl);
    // Counts the request and waits while the installer is held; the HTTP status to answer.
    static int awaitInstallerAnswer(State& state);

    std::shared_ptr<State> m_state;
    LocalService& m_service;
};

} // namespace lutest
