#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>

#include "widgets/lunwidget.h"

class QPropertyAnimation;

// One student seat of the live screen (design size 316 x 319): the student's name and diamond
// count, a state picture, and a native video surface that the engine draws into and that can be
// lent to the stage over the courseware. States: 0 empty seat, 1 on the stage, 2 waiting for
// video, 3 not online, 4 video playing.
class LuStudentVideoWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuStudentVideoWidget(QWidget* parent = nullptr);

    QWidget* videoSurface() const { return m_videoSurface; }
    void setVideoState(int state);
    int videoState() const { return m_videoState; }
    void setStudentName(const QString& name);
    QString studentName() const { return m_studentName; }
    void setUserId(int id) { m_userId = id; }
    int userId() const { return m_userId; }
    void setAwardCount(int count);
    int awardCount() const { return m_awardCount; }
    // Where the diamond icon was drawn at the last paint, in tile coordinates; (0, 0) before.
    QPoint awardAnchor() const { return m_awardAnchor; }
    // The tile's scale against its design size.
    float scaleFactor() const { return m_scale; }

    // Empty seat: no name, user id -1, no diamonds, state 0.
    void reset();
    // Lends the surface to the stage: it moves from its place in the tile to target, a rectangle in
    // stageParent's coordinates, in 500 ms. Nothing when it is already there.
    void goOnStage(QWidget* stageParent, const QRect& target);
    // Brings the surface back into the tile; a tile on the stage (state 1) then plays video (4).
    void leaveStage();
    bool isOnStage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeVideoSurface();

    QWidget* m_videoSurface = nullptr;
    QPixmap m_diamondPixmap;
    QString m_studentName;
    int m_userId = -1;
    int m_awardCount = 0;
    QPoint m_awardAnchor;
    QPropertyAnimation* m_stageAnimation = nullptr;
    QPixmap m_statePixmap;
    int m_videoState = 0;
};
