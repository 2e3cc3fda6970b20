#pragma once

#include "homework/luplayerstatus.h"
#include "widgets/lunroundrectwidget.h"

class QPushButton;
class LuChartletButton;
class LuStarScoreWidget;
class LuWorkPlayerWidget;

// Page 5 of the homework work area, after the homework was handed in: its score as stars, the work
// audio that the service makes from the recordings (perhaps not ready yet), sharing as a QR code of
// the service's share page, trying again, or finishing.
class LuStudentWorkEvaluateWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuStudentWorkEvaluateWidget(QWidget* parent = nullptr);

    // Fills the page from the stored homework record.
    void showHomeworkResult();
    LuChartletButton* tryAgainButton() const { return m_tryAgainButton; }
    LuChartletButton* doneButton() const { return m_doneButton; }
    QPushButton* shareButton() const { return m_shareButton; }
    LuStarScoreWidget* starWidget() const { return m_stars; }
    LuWorkPlayerWidget* playerWidget() const { return m_playerWidget; }
    // The address that the share code carries.
    static QString shareUrl();
    // Stars (0 to 10) of a homework score (0 to 5): twice the score, truncated; anything outside
    // gives the nearest end.
    static int starsForScore(double score);

public slots:
    void playerClicked(Luplayer_status state);
    void playerStop(QWidget* owner);
    void updateHomeworkDetailFinished(bool ok, int code, const QString& message);
    void showShareDialog();

signals:
    // "完成": the work area goes back to where the homework was opened.
    void returnRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void playWork(const QString& address);

    LuStarScoreWidget* m_stars = nullptr;
    QPushButton* m_shareButton = nullptr;
    LuChartletButton* m_tryAgainButton = nullptr;
    LuChartletButton* m_doneButton = nullptr;
    LuWorkPlayerWidget* m_playerWidget = nullptr;
    // This page asked for the homework record again and waits for it.
    bool m_awaitingRecord = false;
};
