#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <qwindowdefs.h>

// Local stand-in of the video-player library: the six calls of its C interface, played by
// QMediaPlayer. The library draws into the window whose id player_open is given and reports by
// messages: every notice goes, as a queued call on the GUI thread, through the application's
// native event filters with the event type LuPlayerNativeEventType and a LuPlayerMessage, the way
// the window messages of the original reach a filter whatever window they were posted to.
//
// Notices: OPEN once, at the first loaded or buffered state of the media; END at the end of the
// media; FAIL on an error or media that cannot be played. A closed player sends nothing more.
// Every call is made on the GUI thread.

using LuPlayerHandle = void*;

// One notice of the player, as the native event filters receive it.
struct LuPlayerMessage {
    quint32 message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

// The event type of the notices in QAbstractNativeEventFilter::nativeEventFilter.
extern const QByteArray LuPlayerNativeEventType;

constexpr quint32 LU_PLAYER_MESSAGE = 0x8001; // WM_APP + 1
// Four-character codes, the first character in the most significant byte.
constexpr quintptr LU_PLAYER_OPEN = 0x4F50454E; // 'OPEN'
constexpr quintptr LU_PLAYER_END = 0x454E4420; // 'END '
constexpr quintptr LU_PLAYER_FAIL = 0x4641494C; // 'FAIL'

constexpr int LU_PLAYER_OPTIONS_SIZE = 84;
constexpr int LU_PLAYER_OPTION_OPEN_TIMEOUT = 76;
constexpr int LU_PLAYER_DEFAULT_OPEN_TIMEOUT_MS = 15000;
constexpr int LU_PLAYER_DECODE_TIMEOUT_MS = 15000;
// Once the media has begun to arrive, the longest time without a byte while bytes are wanted.
constexpr int LU_PLAYER_DEFAULT_STALL_TIMEOUT_MS = 10000;

// Parameters of player_getparam, each read into a 64-bit integer of milliseconds.
constexpr int LU_PLAYER_PARAM_DURATION = 0x1000;
constexpr int LU_PLAYER_PARAM_POSITION = 0x1001;

// Opens an http(s) URL given as a NUL-terminated, percent-encoded text and draws its video over
// the window of that id. Null when the URL is empty, not http(s) or not a valid URL, or when no
// widget of the program has that window id.
// options is the caller's options block (84 bytes); of it only the open time-out is read: the
// 32-bit integer at byte 76, in milliseconds, the longest wait for the server's first bytes of the
// media (LU_PLAYER_DEFAULT_OPEN_TIMEOUT_MS when options is null or the value is not positive).
// Decoding then has LU_PLAYER_DECODE_TIMEOUT_MS to begin. An open that misses either ends in FAIL.
// The media goes on arriving while it plays; a transfer that stalls (no byte for the stall time-out
// while bytes are wanted), breaks off or ends short of the file's size ends in FAIL, whenever that
// happens, and so does an end of the media well short of its duration: END means the media played
// to its end.
LuPlayerHandle player_open(const char* url, WId window, void* options);
void player_close(LuPlayerHandle player);
void player_play(LuPlayerHandle player);
void player_pause(LuPlayerHandle player);
// Moves to the position in milliseconds (negative reads as 0); mode is not read.
void player_seek(LuPlayerHandle player, qint64 ms, int mode);
// Writes the duration or the position in milliseconds to *value; after END the position is the
// duration. Unknown parameters leave *value alone.
void player_getparam(LuPlayerHandle player, int param, qint64* value);

// For tests: the calls received, oldest first, each as "name(arguments)".
QStringList luPlayerCalls();
void luPlayerClearCalls();
// For tests: the number of players open right now.
int luPlayerOpenCount();
// For tests: the stall time-out of the players opened from now on; 0 or less restores the default.
void luPlayerSetStallTimeout(int ms);
