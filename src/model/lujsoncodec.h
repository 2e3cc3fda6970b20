#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include "model/lucoursebriefinfo.h"
#include "model/lucourseinfo.h"
#include "model/lucourserecordinfo.h"
#include "model/lureplystatus.h"
#include "model/lusubjectinfo.h"
#include "model/luwebsocketlogindata.h"
#include "model/userdata.h"
#include "model/versiondata.h"

class QJsonObject;
class QVariant;

// The JSON codec of the service: reads reply envelopes and their payloads, writes request bodies
// and courseware texts, and decodes classroom messages. Stateless; safe on any thread.
//
// Reply decoders take the raw reply body. They always fill *status (when given) through
// parseReply, return true when they decoded and leave their outputs untouched when they return
// false. Object decoders are keyed (an absent key keeps the field's value); list decoders are
// direct (an absent key reads as 0, empty or false) and append to the list they are given.
// A null output pointer makes a decoder return false.
class LuJsonCodec {
public:
    LuJsonCodec() = delete;

    // Envelope: fills status and returns "data" (JSON null when absent or the body is no object).
    static QJsonValue parseReply(const QByteArray& body, LuReplyStatus* status);
    // valid, success and errorCode 0.
    static bool isReplySucceeded(const QByteArray& body, LuReplyStatus* status);

    static bool jsonToUserData(const QByteArray& body, UserData* user, LuReplyStatus* status);
    static bool jsonToCourseHomeworkInfo(const QByteArray& body, LuCourseHomeworkInfo* homework, LuReplyStatus* status);
    static bool jsonToCourseDetailInfo(const QByteArray& body, LuCourseDetailInfo* detail, LuReplyStatus* status);
    static bool jsonToVersionData(const QByteArray& body, VersionData* version, LuReplyStatus* status);

    static bool jsonToCourseBriefInfoList(const QByteArray& body, LuCourseBriefInfoList* list, LuReplyStatus* status);
    static bool jsonToCourseRecordInfoList(const QByteArray& body, LuCourseRecordInfoList* list, LuReplyStatus* status);
    static bool jsonToCoursePerformanceInfoList(
        const QByteArray& body, LuCoursePerformanceInfoList* list, LuReplyStatus* status);
    static bool jsonToCourseInfoList(const QByteArray& body, LuCourseInfoList* list, LuReplyStatus* status);
    static bool jsonToCoursePartDetailInfoList(
        const QByteArray& body, LuCoursePartDetailInfoList* list, LuReplyStatus* status);
    static bool jsonToUploadedUrlList(const QByteArray& body, QStringList* urls, LuReplyStatus* status);

    static bool jsonToHomeworkUploadResult(const QByteArray& body, int* awardCnt, float* score, LuReplyStatus* status);
    static bool endPreparejsonToData(const QByteArray& body, int* count, LuReplyStatus* status);
    static bool jsonToCourseIsPay(const QByteArray& body, bool* paid, LuReplyStatus* status);
    static bool jsonToServerTime(const QByteArray& body, QString* text, LuReplyStatus* status);
    static bool jsonToDataId(const QByteArray& body, int* id);

    // Request bodies and courseware texts: Qt's indented JSON form (QJsonDocument::Indented).
    static QByteArray toJsonBody(const QMap<QString, QJsonValue>& members);
    static QByteArray toHomeworkUploadJson(
        int stuId, int classSchId, const LuSubjectInfoList& questions, const QStringList& audioUrls);
    static QByteArray toCourseDetailIdJson(int tchId, int courseId, int courseDetailId);
    static QString toPageToJson(int pageIndex, int pageStep);
    static QString toPassInformationJson(
        const LuWebSocketLoginData& login, int position, int waitingTime, int stageIndex);

    // Classroom messages. Returns 0 when decoded (msgTag and payload set), 101 for an unusable text
    // (outputs untouched, *unusable set when given), otherwise the non-zero "errorCode" of one of the
    // service's own answers: the login answer (msgTag 101) or a frame without "msgTag". Every other
    // message (room updates, page turns, choices, courseware broadcasts, ...) is data: its "errorCode"
    // is never read. A "msgTag" written as a string of digits is that number. For the tags 101, 5001
    // and 5002, *loginData (the caller's copy of the stored login data) is updated and also becomes
    // the payload.
    static int parseWebSocketMessage(
        const QString& text, int* msgTag, QVariant* payload, LuWebSocketLoginData* loginData, bool* unusable = nullptr);
    // A message's "msgTag": a whole number, or a string of decimal digits; anything else is 0.
    static int messageTag(const QJsonValue& value);
    static void jsonToWebSocketLoginData(QJsonObject& message, LuWebSocketLoginData* data);
    // Both always return true; the output is untouched unless the text is a JSON object.
    static bool jsonToAwardCount(const QString& text, int* awardCount);
    static bool jsonToCourseCurrentPageInfo(const QString& text, LuCourseCurrentPageInfo* info);
};
