/*
 * Wraps LuPlayerSession in a handle-based function interface: player_open checks its arguments and
 * creates a session, the playback calls cast the handle back and forward to it, and player_close
 * deletes it. A refused open yields a null handle, which the other calls accept without touching a
 * session. Opens, closes and playback commands also go into a bounded call log.
 */
#include "platform/player/luplayer.h"

#include <cstring>

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QWidget>

#include "platform/player/luplayersession.h"

const QByteArray LuPlayerNativeEventType = QByteArrayLiteral("lu_player_message");

namespace {
QMutex s_logMutex;
QStringList s_calls;
int s_openCount = 0;
int s_stallTimeoutMs = LU_PLAYER_DEFAULT_STALL_TIMEOUT_MS;
constexpr int MaxLoggedCalls = 1000;

void record(const QString& call)
{
    // Once 1000 entries are held, the oldest makes room for the new one.
    QMutexLocker locker(&s_logMutex);
    if (s_calls.size() >= MaxLoggedCalls)
        s_calls.removeFirst();
    s_calls.append(call);
}

LuPlayerSession* session(LuPlayerHandle player)
{
    return static_cast<LuPlayerSession*>(player);
}
} // namespace

LuPlayerHandle player_open(const char* url, WId window, void* options)
{
    const QByteArray encoded(url ? url : "");
    // Logged before the checks, so refused opens appear as well.
    record(QStringLiteral("player_open(%1)").arg(QString::fromLatin1(encoded)));
    const QUrl target = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (encoded.isEmpty() || !target.isValid() || target.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return nullptr;
    QWidget* widget = QWidget::find(window);
    if (!widget)
        return nullptr;
    qint32 openTimeoutMs = 0;
    // The options are raw bytes with the timeout at a fixed offset; memcpy reads it whatever its
    // alignment. The block must reach at least four bytes past that offset.
    if (options)
        memcpy(&openTimeoutMs, static_cast<const char*>(options) + LU_PLAYER_OPTION_OPEN_TIMEOUT, sizeof openTimeoutMs);
    if (openTimeoutMs <= 0)
        openTimeoutMs = LU_PLAYER_DEFAULT_OPEN_TIMEOUT_MS;
    ++s_openCount;
    // A stall timeout set later is not passed on to this session.
    return new LuPlayerSession(target, widget, openTimeoutMs, s_stallTimeoutMs);
}

void player_close(LuPlayerHandle player)
{
    record(QStringLiteral("player_close"));
    if (!player)
        return;
    --s_openCount;
    delete session(player);
}

void player_play(LuPlayerHandle player)
{
    record(QStringLiteral("player_play"));
    if (player)
        session(player)->play();
}

void player_pause(LuPlayerHandle player)
{
    record(QStringLiteral("player_pause"));
    if (player)
        session(player)->pause();
}

void player_seek(LuPlayerHandle player, qint64 ms, int mode)
{
    // The log keeps the raw arguments: -500 is logged as such but seeks to 0. The mode is only
    // logged.
    record(QStringLiteral("player_seek(%1,%2)").arg(ms).arg(mode));
    if (player)
        session(player)->seek(qMax<qint64>(0, ms));
}

void player_getparam(LuPlayerHandle player, int param, qint64* value)
{
    // An unknown param leaves *value unchanged.
    if (!player || !value)
        return;
    if (param == LU_PLAYER_PARAM_DURATION)
        *value = session(player)->duration();
    else if (param == LU_PLAYER_PARAM_POSITION)
        *value = session(player)->position();
}

QStringList luPlayerCalls()
{
    QMutexLocker locker(&s_logMutex);
    return s_calls;
}

void luPlayerClearCalls()
{
    QMutexLocker locker(&s_logMutex);
    s_calls.clear();
}

int luPlayerOpenCount()
{
    return s_openCount;
}

void luPlayerSetStallTimeout(int ms)
{
    s_stallTimeoutMs = ms > 0 ? ms : LU_PLAYER_DEFAULT_STALL_TIMEOUT_MS;
}
