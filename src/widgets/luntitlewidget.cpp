#include "widgets/luntitlewidget.h"

#include <QPainter>
#include <QPushButton>

namespace {
const QString kBackPicture = QStringLiteral(":/images/common/back.png");
}

LuNTitleWidget::LuNTitleWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setUseDesktopScale(false);
    setBaseSize(710, 60);
    setRadius(20);
}

void LuNTitleWidget::setTitleType(int type)
{
    titleType = type;
    switch (type) {
    case 0:
        setBaseSize(710, 60);
        setLeftButtonPixmap(QPixmap(kBackPicture));
        break;
    case 1:
        setBaseSize(814, 47);
        setLeftButtonPixmap(QPixmap(kBackPicture));
        setRightButtonPixmap(QPixmap(kBackPicture));
        break;
    case 2:
        setBaseSize(814, 47);
        setRightButtonPixmap(QPixmap(kBackPicture));
        break;
    default:
        break;
    }
}

QPushButton* LuNTitleWidget::makeButton(const QString& name)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    button->show();
    return button;
}

void LuNTitleWidget::setLeftButtonPixmap(const QPixmap& pixmap)
{
    if (!leftButton) {
        leftButton = makeButton(QStringLiteral("leftButton"));
        connect(leftButton, &QPushButton::clicked, this, [this](bool) { emit sigLeftButtonClick(); });
    }
    leftButton->setIcon(pixmap.scaled(53, 53, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
}

void LuNTitleWidget::setRightButtonPixmap(const QPixmap& pixmap)
{
    if (!rightButton) {
        rightButton = makeButton(QStringLiteral("rightButton"));
        connect(rightButton, &QPushButton::clicked, this, [this](bool) { emit sigRightButtonClick(); });
    }
    rightButton->setIcon(pixmap.scaled(53, 53, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
}

void LuNTitleWidget::setTitle(const QString& text, int pixelSize, const QColor& color)
{
    title = text;
    titleSize = pixelSize;
    titleColor = color;
    update();
}

void LuNTitleWidget::setRightText(const QString& text, int pixelSize, const QColor& color)
{
    rightText = text;
    rightTextSize = pixelSize;
    rightTextColor = color;
    update();
}

void LuNTitleWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);

    const int w = width();
    const int h = height();
    const float s = scale;

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);

    if (!title.isEmpty()) {
        font.setPixelSize(scaled(titleSize));
        painter.setFont(font);
        painter.setPen(titleColor);
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, title);
    }
    if (!rightText.isEmpty()) {
        font.setPixelSize(scaled(rightTextSize));
        painter.setFont(font);
        painter.setPen(rightTextColor);
        painter.drawText(QRect(0, 0, int(float(w) - 40 * s - 40 * s), h), Qt::AlignRight | Qt::AlignVCenter, rightText);
    }

    // The buttons are placed while painting: the bar's factors are only final after the resize.
    const int side = scaled(40);
    const int y = int(float(h / 2) - 20 * s);
    if (leftButton) {
        leftButton->setIconSize(QSize(side, side));
        leftButton->setGeometry(scaled(12), y, side, side);
    }
    if (rightButton) {
        rightButton->setIconSize(QSize(side, side));
        rightButton->setGeometry(int(float(w) - 50 * s), y, side, side);
    }
}
