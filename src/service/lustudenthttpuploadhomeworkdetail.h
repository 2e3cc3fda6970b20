#pragma once

#include <QStringList>

#include "service/lustudentrequestbase.h"

// Hands in a finished homework: the uploaded recordings and the counts of the stored questions. The
// reply gives the awards earned and the score.
class LuStudentHttpUploadHomeworkDetail : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpUploadHomeworkDetail(QObject* parent = nullptr);

    void setClassSchId(int classSchId);
    // Sent in this order.
    void setAudioUrls(const QStringList& urls);

signals:
    // The only answer; a failure carries 0 and 0.0.
    void httpRequestFinished(bool ok, int code, const QString& message, int awardCnt, float score);

public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
    QStringList m_audioUrls;
};
