#pragma once

#include <QList>
#include <QStringList>

#include "model/lucoursebriefinfo.h"
#include "widgets/lunwidget.h"

class QLabel;
class LuImageView;

// The card of one lesson of the schedule: cover picture, Chinese and English names, the caption
// "课程介绍:" with the description, and optional tags. Its factors follow its own size against
// 943 x 728.
class LuClassBriefWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuClassBriefWidget(QWidget* parent = nullptr);

    void setCourseBriefInfo(const LuCourseBriefInfo& info);
    const LuCourseBriefInfo& courseBriefInfo() const { return m_info; }
    void setTags(const QStringList& tags);
    void layoutChildren();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuCourseBriefInfo m_info;
    QList<QLabel*> m_tagLabels;
    LuImageView* m_coverView = nullptr;
    QLabel* m_cnNameLabel = nullptr;
    QLabel* m_enNameLabel = nullptr;
    QLabel* m_captionLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
};
