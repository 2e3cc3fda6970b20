/*
 * A plain value record: default construction gives an empty report, and the second constructor
 * fills every field in one call.
 */
#pragma once

#include <QString>

// One operation report sent to the service. className, classSchId: -1 when absent.
struct LuOperatingDetail {
    LuOperatingDetail() = default;
    // Four of the arguments are plain ints, so swapped values still compile; keep to the declared
    // order.
    LuOperatingDetail(
        int optType, int errorCode, const QString& errorMessage, int className, int classSchId, const QString& logUrl)
        : optType(optType)
        , errorCode(errorCode)
        , errorMessage(errorMessage)
        , className(className)
        , classSchId(classSchId)
        , logUrl(logUrl)
    {
    }

    int optType = 0;
    int errorCode = 0;
    QString errorMessage;
    int className = -1;
    int classSchId = -1;
    QString logUrl;
};
