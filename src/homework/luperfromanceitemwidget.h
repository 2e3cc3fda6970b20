#pragma once

#include <QPixmap>

#include "model/lucourserecordinfo.h"
#include "widgets/lunroundrectwidget.h"

class QPushButton;
class QSlider;
class LuImageView;

// One student's card of a lesson's performance list: name, head picture, MVP mark, the diamonds of
// the preview, the class and the homework, and the student's work, which plays through the shared
// clip player with its own slider. The signed-in student's own card without a work leads to the
// homework. Design size 444 x 319; its factors follow its own size.
class LuPerfromanceItemWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuPerfromanceItemWidget(QWidget* parent = nullptr);

    void setData(const LuCoursePerformanceInfo& info);
    const LuCoursePerformanceInfo& data() const { return m_info; }
    int playerState() const { return m_playerState; }
    QPushButton* aheadButton() const { return m_aheadButton; }
    QPushButton* playerButton() const { return m_playerButton; }
    QSlider* mediaSlider() const { return m_mediaSlider; }

signals:
    void sigHomeworkButtonClicked();

public slots:
    void slot_playerAllRateChanged(QWidget* owner, qint64 ms);
    void slot_playerCurrentRateChanged(QWidget* owner, qint64 ms);
    void slot_play(QWidget* owner);
    void slot_pause(QWidget* owner);
    void slot_stop(QWidget* owner);
    void slot_playerButtonClicked();
    void slot_mediaSliderReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();
    void setPlayerState(int state);
    // The icon of the play button for the current state.
    void updatePlayerIcon();
    bool ownsEmptyWork() const;

    LuImageView* m_headView = nullptr;
    QPixmap m_diamondPixmap;
    QPixmap m_mvpPixmap;
    QPushButton* m_aheadButton = nullptr;
    QPushButton* m_playerButton = nullptr;
    int m_playerState = 0;
    float m_duration = 1;
    float m_position = 0;
    LuCoursePerformanceInfo m_info;
    QSlider* m_mediaSlider = nullptr;
};
