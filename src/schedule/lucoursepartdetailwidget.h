/*
 * Declares a card that keeps its own copy of a lesson and lays itself out again whenever the
 * lesson or the size changes.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "model/lucourseinfo.h"
#include "widgets/lunwidget.h"

class QLabel;
class LuImageView;

// One lesson card of the notice detail page: cover, names, "课程介绍:" with the description, and
// optional tags.
class LuCoursePartDetailWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuCoursePartDetailWidget(QWidget* parent = nullptr);

    void setCoursePartDetailInfo(const LuCoursePartDetailInfo& lesson);
    const LuCoursePartDetailInfo& coursePartDetailInfo() const { return m_lesson; }
    void setTags(const QStringList& tags);
    void layoutContents();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuCoursePartDetailInfo m_lesson;
    // The pills made by setTags, which are also children of this card; each call deletes them and
    // refills the list, so pointers taken from it do not last.
    QList<QLabel*> m_tagLabels;
    LuImageView* m_imageView = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_enNameLabel = nullptr;
    QLabel* m_introductionLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
};
