#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QLabel;
class LuChartletButton;
class LuImageView;
class LuStarScoreWidget;

// The class detail's homework tile: the lesson's dimmed picture with the star score, "本期作业",
// the lesson's names and a button that starts the homework ("开始") or starts it again ("再试一次").
class LuHomeworkTryAgainWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuHomeworkTryAgainWidget(QWidget* parent = nullptr);

    void setImageUrl(const QString& url);
    void setTitle(const QString& title);
    // Score 0 to 5; the stars get score x 2, truncated.
    void setScore(double score);
    void setButtonText(const QString& text);
    QString buttonText() const { return m_buttonText; }
    QLabel* titleLabel() const { return m_titleLabel; }
    LuChartletButton* tryAgainButton() const { return m_tryAgainButton; }
    LuStarScoreWidget* starScoreWidget() const { return m_starScoreWidget; }

signals:
    void tryAgainClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuImageView* m_imageView = nullptr;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    LuChartletButton* m_tryAgainButton = nullptr;
    LuStarScoreWidget* m_starScoreWidget = nullptr;
    QWidget* m_shadeWidget = nullptr;
    QString m_buttonText;
};
