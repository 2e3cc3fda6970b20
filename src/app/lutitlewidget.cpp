/*
 * Paints a flat strip in a settable colour and relays the clicks of its two buttons as signals.
 * LuCentralWidget connects these to the main window, so the bar itself neither minimises nor
 * quits.
 */
#include "app/lutitlewidget.h"

#include <QPainter>
#include <QPushButton>

LuTitleWidget::LuTitleWidget(QWidget* parent)
    : QWidget(parent)
    , m_minButton(new QPushButton(this))
    , m_quitButton(new QPushButton(this))
    , m_backgroundColor(217, 244, 255, 255)
{
    setObjectName(QStringLiteral("LuTitleWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(150);
    setBaseSize(1920, 20);
    setFocusPolicy(Qt::NoFocus);

    m_minButton->setObjectName(QStringLiteral("minButton"));
    m_minButton->setFocusPolicy(Qt::NoFocus);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    m_quitButton->setFocusPolicy(Qt::NoFocus);

    connect(m_minButton, &QPushButton::clicked, this, &LuTitleWidget::minimumSignnal);
    connect(m_quitButton, &QPushButton::clicked, this, &LuTitleWidget::quitSignal);
}

void LuTitleWidget::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void LuTitleWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends the painter before the base class handler runs on the same widget.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_backgroundColor);
        painter.drawRect(rect());
    }
    QWidget::paintEvent(event);
}

void LuTitleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    // Both buttons are squares as tall as the bar: at 1920 x 20 the quit button starts at x 1900
    // and the minimise button at 1880.
    m_quitButton->setGeometry(width() - h, 0, h, h);
    m_minButton->setGeometry(width() - 2 * h, 0, h, h);
}
