// A reply body of the service through the envelope or one of the reply decoders.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include "fuzzsupport.h"
#include "model/lujsoncodec.h"

namespace {
// A decoder that answers false leaves its outputs as they were.
template <typename List, typename Decoder> void checkList(const QByteArray& body, Decoder decode)
{
    // The list starts with one default element as a marker. Clearing an empty list before failing
    // would go unnoticed; with the marker it leaves size 0, and one stray append leaves size 2, so
    // both break the check. The size alone is compared, not the contents of the element.
    List list;
    list.append(typename List::value_type());
    LuReplyStatus status;
    if (!decode(body, &list, &status))
        FUZZ_CHECK(list.size() == 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static is initialised once, so the message handler is installed on the
    // first input and not again on later ones.
    static const bool silenced = (silenceQtMessages(), true);
    Q_UNUSED(silenced)
    if (size == 0)
        return 0;
    // The first byte chooses the decoder, the rest is the body: one parse per run.
    const int decoder = data[0] % 20;
    // The bytes are copied into the array, so decoding does not touch the fuzzer's own buffer. An
    // input of one byte gives an empty body, which the decoders must cope with too.
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    LuReplyStatus status;

    // A first byte of 45 gives 45 % 20 = 5, the version decoder. Renumbering the cases or changing
    // the divisor sends inputs already collected to other decoders, and an added case needs a
    // larger divisor to be reached.
    switch (decoder) {
    case 0:
        // A reply marked as not valid may claim success only together with the error code -1.
        LuJsonCodec::parseReply(body, &status);
        if (!status.valid)
            FUZZ_CHECK(!status.success || status.errorCode == -1);
        break;
    case 1:
        LuJsonCodec::isReplySucceeded(body, &status);
        break;
    case 2: {
        UserData user;
        user.id = 77;
        user.accessToken = QStringLiteral("kept");
        if (!LuJsonCodec::jsonToUserData(body, &user, &status))
            FUZZ_CHECK(user.id == 77 && user.accessToken == QLatin1String("kept"));
        break;
    }
    case 3: {
        // The result is discarded, so this case can fail only inside the decoder itself.
        LuCourseHomeworkInfo homework;
        LuJsonCodec::jsonToCourseHomeworkInfo(body, &homework, &status);
        break;
    }
    case 4: {
        LuCourseDetailInfo detail;
        LuJsonCodec::jsonToCourseDetailInfo(body, &detail, &status);
        break;
    }
    case 5: {
        VersionData version;
        version.buildId = 9;
        if (!LuJsonCodec::jsonToVersionData(body, &version, &status))
            FUZZ_CHECK(version.buildId == 9);
        break;
    }
    case 6:
        checkList<LuCourseBriefInfoList>(body, &LuJsonCodec::jsonToCourseBriefInfoList);
        break;
    case 7:
        checkList<LuCourseRecordInfoList>(body, &LuJsonCodec::jsonToCourseRecordInfoList);
        break;
    case 8:
        checkList<LuCoursePerformanceInfoList>(body, &LuJsonCodec::jsonToCoursePerformanceInfoList);
        break;
    case 9:
        checkList<LuCourseInfoList>(body, &LuJsonCodec::jsonToCourseInfoList);
        break;
    case 10:
        checkList<LuCoursePartDetailInfoList>(body, &LuJsonCodec::jsonToCoursePartDetailInfoList);
        break;
    case 11:
        checkList<QStringList>(body, &LuJsonCodec::jsonToUploadedUrlList);
        break;
    case 12: {
        // Both start values are exact in their types, so comparing the float with == is reliable.
        int awards = -3;
        float score = -3.0f;
        if (!LuJsonCodec::jsonToHomeworkUploadResult(body, &awards, &score, &status))
            FUZZ_CHECK(awards == -3 && score == -3.0f);
        break;
    }
    case 13: {
        int count = -3;
        if (!LuJsonCodec::endPreparejsonToData(body, &count, &status))
            FUZZ_CHECK(count == -3);
        break;
    }
    case 14: {
        bool paid = false;
        LuJsonCodec::jsonToCourseIsPay(body, &paid, &status);
        break;
    }
    case 15: {
        QString time = QStringLiteral("kept");
        if (!LuJsonCodec::jsonToServerTime(body, &time, &status))
            FUZZ_CHECK(time == QLatin1String("kept"));
        break;
    }
    case 16: {
        int id = -3;
        if (!LuJsonCodec::jsonToDataId(body, &id))
            FUZZ_CHECK(id == -3);
        break;
    }
    case 17: {
        int awardCount = -3;
        // This decoder takes text: bytes that are not valid UTF-8 have become replacement
        // characters before it sees them.
        LuJsonCodec::jsonToAwardCount(QString::fromUtf8(body), &awardCount);
        break;
    }
    case 18: {
        LuCourseCurrentPageInfo page;
        LuJsonCodec::jsonToCourseCurrentPageInfo(QString::fromUtf8(body), &page);
        break;
    }
    default: {
        // The request bodies that carry service text back: any text in, one JSON object out.
        QMap<QString, QJsonValue> members;
        members.insert(QStringLiteral("text"), QString::fromUtf8(body));
        // The text is one string value, so quotes, braces and control characters in it must come
        // out escaped. Broken output parses to a null document, for which isObject() is false.
        FUZZ_CHECK(QJsonDocument::fromJson(LuJsonCodec::toJsonBody(members)).isObject());
        break;
    }
    }
    return 0;
}
