#pragma once

#include <QString>

// The status part of one reply envelope of the service.
struct LuReplyStatus {
    // True when the body was a JSON object holding both "errorCode" and "success".
    bool valid = false;
    bool success = false;
    int errorCode = -1;
    QString errorMessage;
    // The full size of a paged list.
    int total = 0;
};
