/*
 * Registers the request handlers of the personal centre on a LocalService and builds the JSON and
 * HTML they answer with. The constructor does all the wiring: two handlers wrap ones already
 * registered for the same requests, call them first and then adjust their JSON, so those must be
 * in place before. Handlers share one State through a shared pointer, and its mutex guards the
 * saved profile, which a PUT fills, the user record merges in, and savedProfile() and reset() read
 * or empty. The remaining answers are built afresh for each request from the sample data and the
 * service's base URL.
 */
#include "mineroutes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrlQuery>

#include <httplib.h>

#include <mutex>

#include "homeworkroutes.h"
#include "localservice.h"
#include "studentroutes.h"

namespace lutest {

namespace {

    // The total stays 0 for single records; the class record list passes its own size.
    Reply dataReply(const QJsonValue& data, int total = 0)
    {
        Reply reply;
        reply.data = data;
        reply.total = total;
        return reply;
    }

    // Fills the raw body instead of the JSON data. The charset has to agree with the toUtf8()
    // calls that produce the pages.
    Reply htmlReply(const QByteArray& html)
    {
        Reply reply;
        reply.rawBody = html;
        reply.contentType = "text/html;charset=UTF-8";
        return reply;
    }

    // A missing key or a value that is not a number gives the fallback, so "classSchId=abc" counts
    // as no id, while "classSchId=0" is taken as 0.
    int queryInt(const RecordedRequest& request, const QString& key, int fallback)
    {
        bool ok = false;
        const int value = QUrlQuery(request.query).queryItemValue(key).toInt(&ok);
        return ok ? value : fallback;
    }

    // The media path brings its own leading slash, so baseUrl is expected without one at its end:
    // base, then "/mine-media", then "/cover-shapes.png".
    QString mineMedia(const QString& baseUrl, const char* file)
    {
        return baseUrl + QLatin1String(MineRoutes::s_mediaPath) + QLatin1Char('/') + QLatin1String(file);
    }

    QString homeworkMedia(const QString& baseUrl, const char* file)
    {
        return baseUrl + QLatin1String(HomeworkRoutes::s_mediaPath) + QLatin1Char('/') + QLatin1String(file);
    }

    // Text for an HTML page: the query is the student's, never markup.
    QString escaped(const QString& text)
    {
        return text.toHtmlEscaped();
    }

} // namespace

// Held by shared pointer in MineRoutes and in the handlers that need it, so those handlers stay
// valid after the MineRoutes object is gone. The service is only pointed to, not owned.
struct MineRoutes::State {
    LocalService* service = nullptr;
    // Guards profile alone; service is set once, before a route can use it.
    mutable std::mutex mutex;
    // Holds just the members that were saved, laid over the sample student when the user record is
    // answered.
    QJsonObject profile;
};

// An empty result makes the constructor leave out the media folder and the portrait route. The
// macro has to be a string literal, since QStringLiteral takes nothing else.
QString MineRoutes::defaultMediaDir()
{
#ifdef LU_MINE_MEDIA_DIR
    return QStringLiteral(LU_MINE_MEDIA_DIR);
#else
    return QString();
#endif
}

// Takes the homework records as the base, gives the second one its own cover and MVP mark, and
// appends a third made from the first.
QJsonArray MineRoutes::sampleClassRecords(const QString& baseUrl)
{
    QJsonArray records = HomeworkRoutes::sampleClassRecords(baseUrl);
    // Guards at(1) against a shorter list, in which case no record is changed here.
    if (records.size() >= 2) {
        // toObject() gives a copy, so the changed record has to be put back with replace().
        QJsonObject second = records.at(1).toObject();
        second.insert(QStringLiteral("courseDetailCoverHPhoto"), mineMedia(baseUrl, "cover-colours.png"));
        second.insert(QStringLiteral("isMvp"), 1);
        records.replace(1, second);
    }
    // Copying the first record keeps every field that is not overwritten below. With an empty list
    // the third record has only the fields set here.
    QJsonObject third = records.isEmpty() ? QJsonObject() : records.at(0).toObject();
    third.insert(QStringLiteral("classSchId"), s_thirdRecordId);
    third.insert(QStringLiteral("className"), QStringLiteral("Starter A3"));
    // Counted from today so that the lesson stays in the past whenever the tests run: on the 20th
    // of a month it falls on the 5th.
    third.insert(QStringLiteral("classDate"), QDate::currentDate().addDays(-15).toString(QStringLiteral("yyyy-MM-dd")));
    third.insert(QStringLiteral("isMvp"), 0);
    // Names as a careless editor might type them: shown as text, never as markup.
    third.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("<b>形状</b>"));
    third.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("<i>Shapes &amp; Sizes</i> of everyday things"));
    third.insert(QStringLiteral("tchEnName"), QStringLiteral("Christopher"));
    third.insert(QStringLiteral("tchCnName"), QStringLiteral("克里斯托弗"));
    third.insert(QStringLiteral("classTime"), QStringLiteral("09:00-09:30"));
    third.insert(QStringLiteral("totalAwardCnt"), 8);
    third.insert(QStringLiteral("courseDetailCoverHPhoto"), mineMedia(baseUrl, "cover-shapes.png"));
    records.append(third);
    return records;
}

QByteArray MineRoutes::purchasePage(const QString& stuId, bool tokenKnown)
{
    // This text is markup and goes into the page unescaped, so it must stay free of request
    // values.
    const QString status = tokenKnown ? QStringLiteral("剩余课时：<b id=\"hours\">30</b> / 48 节")
                                      : QStringLiteral("<b id=\"hours\">登录已失效</b>");
    // The three-argument arg() fills %1 to %3 in one pass, so a "%2" inside the student id is not
    // replaced in turn. An unknown token adds a call that reports code 102 while the script is
    // first run, before the load event. The posted point is 12 pixels in from the button's left
    // edge, less than its 20 pixel side padding: a button at left 32, top 300 and height 40 gives
    // x 44, y 320.
    const QString html
        = QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>课时信息</title>"
            "<style>body{font-family:sans-serif;color:#5c6275;margin:32px}h1{color:#20c8f2}"
            ".pack{display:inline-block;border:2px solid #ffb941;border-radius:12px;padding:16px;margin:8px}"
            "button{font-size:18px;padding:8px 20px;border-radius:18px;border:none;background:#ffc93c}</style>"
            "</head><body><h1>课时信息</h1><p>学员编号：<span id=\"stuId\">%1</span></p><p>%2</p>"
            "<div class=\"pack\">24 节 · ￥2400 <button onclick=\"buy(24)\">购买</button></div>"
            "<div class=\"pack\">48 节 · ￥4560 <button onclick=\"buy(48)\">购买</button></div>"
            "<p id=\"result\"></p>"
            "<p><button id=\"elsewhere\" onclick=\"signedInElsewhere()\">模拟在其他设备登录</button></p>"
            "<script>"
            "function buy(n){document.getElementById('result').textContent='演示环境：未实际下单（'+n+' 节）';}"
            "function signedInElsewhere(){prompt(JSON.stringify({msgTag:'errorOccuredInH5',errorCode:102}));}"
            // Where the page's own button ended up, once laid out (a point of its yellow off the
            // caption): what a test clicks from outside.
            "window.addEventListener('load',function(){"
            "var r=document.getElementById('elsewhere').getBoundingClientRect();"
            "var x=new XMLHttpRequest();x.open('POST','/pay/laidout');"
            "x.setRequestHeader('Content-Type','application/json');"
            "x.send(JSON.stringify({elsewhere:{x:r.left+12,y:r.top+r.height/2}}));});"
            "%3"
            "</script></body></html>")
              .arg(escaped(stuId), status, tokenKnown ? QString() : QStringLiteral("signedInElsewhere();"));
    return html.toUtf8();
}

// Takes nothing from the request, so the text needs neither placeholders nor escaping.
QByteArray MineRoutes::agreementPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户服务协议</title>"
                          "<style>body{font-family:sans-serif;color:#5c6275;margin:32px}h1{color:#20c8f2}</style>"
                          "</head><body><h1 id=\"title\">Quillmate英语用户服务协议</h1>"
                          "<p>一、本协议是您与本服务之间就使用在线英语课程所订立的协议。</p>"
                          "<p>二、家长应陪同未成年学员使用本服务，并妥善保管账号与验证码。</p>"
                          "<p>三、课时购买后可在有效期内预约课程；未使用的课时可按规则申请退还。</p>"
                          "<p>四、我们仅为提供课程所必需收集和使用学员信息，并采取措施保护其安全。</p>"
                          "</body></html>")
        .toUtf8();
}

// The order matters: State gets its service before any route is added, and the wrapped handlers
// are looked up before their replacements are registered.
MineRoutes::MineRoutes(LocalService& service, const QString& mediaDir)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    // The empty check is needed besides exists(), because a QDir with an empty path means the
    // current directory. Without a folder the JSON still names the picture addresses.
    if (!mediaDir.isEmpty() && QDir(mediaDir).exists()) {
        service.serveFolder(QString::fromLatin1(s_mediaPath), mediaDir);
        // The head picture that the sign-in and refresh answers name is the profile's picture.
        const QString portrait = QDir(mediaDir).filePath(QStringLiteral("portrait.png"));
        // Paths are patterns, so the dot is escaped to match only a dot. The file is opened on
        // each request, so a changed picture is served without a restart.
        service.addRoute(QStringLiteral("GET"), QStringLiteral("/uploads/sample/portrait\\.png"),
            [portrait](const RecordedRequest&) {
                Reply reply;
                QFile file(portrait);
                // Covers a folder without the picture, or one whose picture was removed later.
                if (!file.open(QIODevice::ReadOnly)) {
                    reply.status = 404;
                    reply.rawBody = QByteArray("not found");
                    return reply;
                }
                reply.rawBody = file.readAll();
                reply.contentType = "image/png";
                return reply;
            });
    }

    // Handlers copy this pointer instead of capturing this, which could be destroyed while the
    // service still answers.
    const std::shared_ptr<State> state = m_state;
    const QString get = QStringLiteral("GET");

    // The id in the path is not looked at: each one gets the same sample student.
    service.addRoute(get, QStringLiteral("/qm-common/user-stu/[0-9]+"), [state](const RecordedRequest&) {
        QJsonObject user = state->service->sampleStudent();
        user.insert(QStringLiteral("portrait"), mineMedia(state->service->baseUrl(), "portrait.png"));
        user.insert(QStringLiteral("awardCnt"), s_awardCount);
        user.insert(QStringLiteral("mvpCnt"), s_mvpCount);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Runs last so that saved values win over the sample ones, the portrait included.
        for (auto it = state->profile.constBegin(); it != state->profile.constEnd(); ++it)
            user.insert(it.key(), it.value());
        return dataReply(user);
    });
    service.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/qm-common/user/[0-9]+"), [state](const RecordedRequest& request) {
            // A body that is not a JSON object gives an empty object here: nothing is stored, yet
            // the answer is the same as for a successful save.
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            std::lock_guard<std::mutex> lock(state->mutex);
            // Only these five members are kept, others are ignored. Saves add up: a PUT with "sex"
            // followed by one with "enName" leaves both stored. A member sent as null is stored as
            // null, an absent one keeps its earlier value.
            for (const QString& key : { QStringLiteral("portrait"), QStringLiteral("cnName"), QStringLiteral("enName"),
                     QStringLiteral("birDate"), QStringLiteral("sex") }) {
                if (body.contains(key))
                    state->profile.insert(key, body.value(key));
            }
            return dataReply(QJsonValue());
        });
    // The total is taken from the list itself: two homework records and the added one give 3.
    service.addRoute(get, QStringLiteral("/qm-client/stu-lesson-detail/[0-9]+"), [state](const RecordedRequest&) {
        const QJsonArray records = sampleClassRecords(state->service->baseUrl());
        return dataReply(records, records.size());
    });

    const QString homeworkPath = QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId");
    // Must come before addRoute() below, as the new route has the same path and is meant to call
    // the earlier handler, not itself. An empty handler is allowed for and replaced by an empty
    // object.
    const LocalService::Handler homework = service.routeFor(get, homeworkPath);
    service.addRoute(get, homeworkPath, [state, homework](const RecordedRequest& request) {
        const int classSchId = queryInt(request, QStringLiteral("classSchId"), -1);
        Reply reply = homework ? homework(request) : dataReply(QJsonObject());
        QJsonObject info = reply.data.toObject();
        const QString base = state->service->baseUrl();
        // Applies only while the earlier handler reports no work. Once its reply has a url, that
        // work keeps its own status and score.
        if (classSchId == StudentRoutes::s_secondRecordId && info.value(QStringLiteral("url")).toString().isEmpty()) {
            info.insert(QStringLiteral("status"), 2);
            info.insert(QStringLiteral("score"), s_doneHomeworkScore);
            info.insert(QStringLiteral("url"), homeworkMedia(base, "classmate-work.mp3"));
            info.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("颜色"));
            info.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Colours"));
            info.insert(QStringLiteral("courseDetailCoverHPhoto"), mineMedia(base, "cover-colours.png"));
        } else if (classSchId == s_thirdRecordId) {
            // Only names and cover change here; status and score remain as the earlier handler
            // gave them.
            info.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("<b>形状</b>"));
            info.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("<i>Shapes</i>"));
            info.insert(QStringLiteral("courseDetailCoverHPhoto"), mineMedia(base, "cover-shapes.png"));
        }
        // info is a copy, so it has to be written back. A reply without an object as data gets one
        // here.
        reply.data = info;
        return reply;
    });

    // The lookup is given a concrete path, with 1 as a sample id. The handler found is later
    // called with the real request and so sees the real id.
    const LocalService::Handler detail = service.routeFor(get, QStringLiteral("/qm-client/class-sch/1"));
    service.addRoute(
        get, QStringLiteral("/qm-client/class-sch/[0-9]+"), [state, detail](const RecordedRequest& request) {
            Reply reply = detail ? detail(request) : dataReply(QJsonObject());
            QJsonObject info = reply.data.toObject();
            // The last path section, so "/qm-client/class-sch/2003" gives 2003.
            const int id = request.path.section(QLatin1Char('/'), -1).toInt();
            const QString base = state->service->baseUrl();
            // Lessons with other ids keep the earlier handler's details unchanged.
            if (id == StudentRoutes::s_firstRecordId || id == StudentRoutes::s_secondRecordId
                || id == s_thirdRecordId) {
                const bool second = id == StudentRoutes::s_secondRecordId;
                info.insert(QStringLiteral("courseDetailCoverHPhoto"),
                    id == s_thirdRecordId ? mineMedia(base, "cover-shapes.png")
                        : second          ? mineMedia(base, "cover-colours.png")
                                          : homeworkMedia(base, "cover.png"));
                // The first and third lessons share the animals video; the second has its own.
                info.insert(QStringLiteral("courseDetailPrepareUrl"),
                    QString(base
                        + (second ? QStringLiteral("/media/colours.webm") : QStringLiteral("/media/animals.webm"))));
            }
            reply.data = info;
            return reply;
        });

    // The posted point is not used here; the answer only lets the page's request succeed.
    service.addRoute(QStringLiteral("POST"), QString::fromLatin1(s_laidOutPath),
        [](const RecordedRequest&) { return dataReply(QJsonValue()); });
    service.addRoute(get, QStringLiteral("/pay/webpay"), [](const RecordedRequest& request) {
        const QUrlQuery query(request.query);
        // Full decoding turns "%2B" back into "+", which the default decoding leaves as it is;
        // such a token would then not equal the sample one.
        const QString token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        return htmlReply(purchasePage(
            query.queryItemValue(QStringLiteral("stuId"), QUrl::FullyDecoded), token == LocalService::sampleToken()));
    });
    service.addRoute(
        get, QStringLiteral("/pay/customerrules"), [](const RecordedRequest&) { return htmlReply(agreementPage()); });
}

// Returns a copy made under the lock, so the caller can read it while further saves arrive.
QJsonObject MineRoutes::savedProfile() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->profile;
}

// The routes stay installed; the next user record shows the sample values again.
void MineRoutes::reset()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->profile = QJsonObject();
}

} // namespace lutest
