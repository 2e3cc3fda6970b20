#pragma once

#include "widgets/lunwidget.h"

class QLabel;
class LuImageView;

// The header picture above the notice list. Its factors follow its own size against 943 x 245.
// The count and date labels are kept hidden.
class LuNoticeClassTitleWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuNoticeClassTitleWidget(QWidget* parent = nullptr);

    void setPicture(const QString& url);
    void setCountText(const QString& text);
    void setDateText(const QString& text);
    LuImageView* imageView() const { return m_imageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LuImageView* m_imageView = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
};
