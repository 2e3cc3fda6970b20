#pragma once

#include <QString>

#include "widgets/lunwidget.h"

class QPushButton;
class LuImageView;

// The class detail's preview tile: the lesson's picture with a play button and the course's names.
class LuPreviewDataWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuPreviewDataWidget(QWidget* parent = nullptr);

    void setImageUrl(const QString& url);
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    LuImageView* imageView() const { return m_imageView; }
    QPushButton* playButton() const { return m_playButton; }

signals:
    void playerButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LuImageView* m_imageView = nullptr;
    QPushButton* m_playButton = nullptr;
    QString m_title;
};
