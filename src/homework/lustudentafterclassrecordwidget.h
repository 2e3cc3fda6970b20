#pragma once

#include "widgets/lunwidget.h"

class LuAfterClassRecordTitleWidget;
class LuPerfromanceListWidget;

// Page 1 of the after-class area: the record of the latest lesson, its header with the group
// picture over the performance of every student of that lesson. The own card's homework button
// leads to that lesson's homework.
class LuStudentAfterClassRecordWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentAfterClassRecordWidget(QWidget* parent = nullptr);

    // Stops the shared clip player; the after-class area calls it on every page change.
    void stopPlayer();
    // Empties header and list: the page shows no lesson and no student until the next reload.
    void clear();
    LuAfterClassRecordTitleWidget* titleWidget() const { return m_titleWidget; }
    LuPerfromanceListWidget* listWidget() const { return m_listWidget; }

    // The header's title of a lesson: the Chinese name, a blank and the English name, the English
    // name cut and followed by "..." when the whole is too long for the header.
    static QString lessonTitle(const QString& cnName, const QString& enName);

public slots:
    // Fills header and list from the data store after a successful reload.
    void getPerfromanceInfoListFinished(bool ok, int code, const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void homeworkButtonClicked();

    LuAfterClassRecordTitleWidget* m_titleWidget = nullptr;
    LuPerfromanceListWidget* m_listWidget = nullptr;
};
