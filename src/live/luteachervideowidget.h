#pragma once

#include <QPixmap>
#include <QString>

#include "widgets/lunroundrectwidget.h"

// The teacher's tile of the live screen (design size 408 x 507): a state picture, the teacher's
// name below it and a native video surface over the picture. States as the student tiles'.
class LuTeacherVideoWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuTeacherVideoWidget(QWidget* parent = nullptr);

    QWidget* videoSurface() const { return m_videoSurface; }
    // Stores and repaints only when the name differs.
    void setTeacherName(const QString& name);
    QString teacherName() const { return m_teacherName; }
    // Nothing when the state is the current one.
    void setVideoState(int state);
    int videoState() const { return m_videoState; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_videoSurface = nullptr;
    QString m_teacherName;
    QPixmap m_statePixmap;
    int m_videoState = 0;
};
