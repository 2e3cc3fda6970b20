#pragma once

#include <QString>
#include <QUrl>

// Addresses of clips that come from the service (question, answer and work audio) reach the clip
// player only when they are http(s); anything else becomes an empty address, which the player
// answers with a stop, so that the page waiting for the clip goes on.
namespace LuHomeworkMedia {

QUrl serviceClipUrl(const QString& address);

} // namespace LuHomeworkMedia
