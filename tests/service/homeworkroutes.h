#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace lutest {

class LocalService;

// The sample homework of the local service, over the sample student's class records: the latest
// class has a homework of two questions with real question and model-answer clips and pictures
// (made by scripts/make-homework-media.sh and served under /homework-media/), the performance list
// of its three students with a classmate's finished work, and a submission that the service turns
// into the student's work audio: the uploaded recordings one after the other, in one MP3 whose
// header tells the length of the whole (Mp3Composer).
//
// Until a homework is handed in, the student's record has no score and no work. After it, the record
// carries the score (five times the share of smiling answers) and, once the work is "composed", its
// audio: the first setCompositionFetches(n) fetches of the record answer without it (1 by default),
// so that the evaluate page first shows "作品合成中".
class HomeworkRoutes {
public:
    // Below the service's base address.
    static constexpr const char* s_workListPath = "/samples/homework/works.xml";
    static constexpr const char* s_mediaPath = "/homework-media";

    // Adds the routes (over the student routes of the same paths); the service must outlive them.
    explicit HomeworkRoutes(LocalService& service, const QString& mediaDir = defaultMediaDir());

    // The folder that the build fills with the sample media; "" when the build made none.
    static QString defaultMediaDir();
    static QByteArray sampleWorkList(const QString& baseUrl);
    static QJsonArray sampleClassRecords(const QString& baseUrl);

    void setCompositionFetches(int fetches);
    // Forgets every submission.
    void reset();
    // The body of the last "/qm-client/stu-work-detail/do", or empty.
    QJsonObject lastSubmission() const;
    int submissionCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lutest
