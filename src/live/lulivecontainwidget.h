#pragma once

#include <QPointer>

#include "widgets/lunwidget.h"

// Holds the live-class screen as page 2 of the central page host (design size 1920 x 1020); its
// factors follow its own size, and it keeps the screen at 1306 x 1020 times its scale, centred.
class LuLiveContainWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuLiveContainWidget(QWidget* parent = nullptr);

    // A null widget is ignored; otherwise the widget is kept and re-parented into the container.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
};
