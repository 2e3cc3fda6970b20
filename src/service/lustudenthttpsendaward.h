#pragma once

#include "service/lustudentrequestbase.h"

// Reports an award earned in class for the given lesson.
class LuStudentHttpSendAward : public LuStudentRequestBase {
    Q_OBJECT

public:
    explicit LuStudentHttpSendAward(QObject* parent = nullptr);

    void setClassSchId(int classSchId);
    void setAwardCnt(int awardCnt);
public slots:
    void slotRequest() override;

protected:
    void messageParsing(const QByteArray& body) override;

private:
    int m_classSchId = -1;
    int m_awardCnt = 0;
};
