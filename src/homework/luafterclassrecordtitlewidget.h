#pragma once

#include "widgets/lunwidget.h"

class QLabel;
class QPushButton;
class LuImageView;

// The header of the after-class record page: the lesson's group picture over its whole width and a
// button to the class records of the personal centre. Until a picture address is set it draws a
// white card with the default lesson picture. Design size 943 x 185.
class LuAfterClassRecordTitleWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuAfterClassRecordTitleWidget(QWidget* parent = nullptr);

    void setImageUrl(const QString& url);
    // The title is kept but not shown.
    void setTitle(const QString& title);
    QString title() const;
    LuImageView* imageView() const { return m_imageView; }
    QPushButton* historyButton() const { return m_historyButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuImageView* m_imageView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_historyButton = nullptr;
};
