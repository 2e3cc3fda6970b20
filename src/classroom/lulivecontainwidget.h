#pragma once

#include <QPointer>

#include "widgets/lunwidget.h"

// Holds the live-class screen as page 2 of the central page host; its factors follow its own size.
class LuLiveContainWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuLiveContainWidget(QWidget* parent = nullptr);

    // A null widget is ignored; otherwise the widget is kept and re-parented into the container.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const;

private:
    QPointer<QWidget> content;
};
