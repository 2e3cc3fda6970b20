#include "app/lutitlewidget.h"

#include <QPainter>
#include <QPushButton>

LuTitleWidget::LuTitleWidget(QWidget* parent)
    : QWidget(parent)
    , minButton(new QPushButton(this))
    , quitButton(new QPushButton(this))
    , backgroundColor(217, 244, 255, 255)
{
    setObjectName(QStringLiteral("LuTitleWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(150);
    setBaseSize(1920, 20);
    setFocusPolicy(Qt::NoFocus);

    minButton->setObjectName(QStringLiteral("minButton"));
    minButton->setFocusPolicy(Qt::NoFocus);
    quitButton->setObjectName(QStringLiteral("quitButton"));
    quitButton->setFocusPolicy(Qt::NoFocus);

    connect(minButton, &QPushButton::clicked, this, &LuTitleWidget::minimumSignnal);
    connect(quitButton, &QPushButton::clicked, this, &LuTitleWidget::quitSignal);
}

void LuTitleWidget::setBackgroundColor(const QColor& color)
{
    backgroundColor = color;
    update();
}

void LuTitleWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor);
        painter.drawRect(rect());
    }
    QWidget::paintEvent(event);
}

void LuTitleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    quitButton->setGeometry(width() - h, 0, h, h);
    minButton->setGeometry(width() - 2 * h, 0, h, h);
}
