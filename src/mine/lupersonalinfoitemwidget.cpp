/*
 * Shows one row of a card: the title is painted by the row itself, the value belongs to a child
 * widget. The type chooses between a picture view and a line edit and should be set before the row
 * is sized, because resizeEvent hides the line edit of a type 0 row and does not show it again.
 * Fonts and places are worked out from m_scale at each resize or paint.
 */
#include "mine/lupersonalinfoitemwidget.h"

#include <algorithm>

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "widgets/luimageview.h"

LuPersonalInfoItemWidget::LuPersonalInfoItemWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setBaseSize(786, 101);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("background:transparent;"));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("itemLineEdit"));
    // Disabled, the field takes no typing, though setText still changes it; the owner enables it
    // through lineEdit().
    m_lineEdit->setEnabled(false);
}

// The picture view is made once and only for type 0, so imageView() stays null in a row that never
// had that type.
void LuPersonalInfoItemWidget::setItemType(int type)
{
    m_type = type;
    if (type == 0) {
        setBaseSize(786, 115);
        if (!m_imageView) {
            m_imageView = new LuImageView(this);
            m_imageView->setObjectName(QStringLiteral("itemImageView"));
            m_imageView->setCropToFill(true);
        }
    } else {
        setBaseSize(786, 101);
    }
}

void LuPersonalInfoItemWidget::setTitle(const QString& title)
{
    m_title = title;
    update();
}

QString LuPersonalInfoItemWidget::text() const
{
    return m_lineEdit->text();
}

void LuPersonalInfoItemWidget::setText(const QString& text)
{
    m_lineEdit->setText(text);
}

void LuPersonalInfoItemWidget::setRightButtonPixmap(const QPixmap& pixmap)
{
    // Later calls only change the icon. Connecting at each call would report one click several
    // times.
    if (!m_rightButton) {
        m_rightButton = new QPushButton(this);
        m_rightButton->setObjectName(QStringLiteral("itemRightButton"));
        m_rightButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
        m_rightButton->setCursor(Qt::PointingHandCursor);
        connect(m_rightButton, &QPushButton::clicked, this, &LuPersonalInfoItemWidget::sigRightButtonClicked);
    }
    const int side = int(53 * m_scale);
    m_rightButton->setBaseSize(side, side);
    m_rightButton->setIconSize(QSize(side, side));
    m_rightButton->setIcon(QIcon(pixmap));
}

void LuPersonalInfoItemWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const float s = m_scale;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, int(35 * s)));
    font.setWeight(63);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3 * s);
    painter.setFont(font);
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(QRect(int(54 * s), 0, int(300 * s), height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // This is the rectangle resizeEvent uses too; keep the two alike, or the picture jumps at the
    // next paint.
    if (m_imageView)
        m_imageView->setGeometry(int(0.61 * width()), int(3 * s), int(96 * s), int(96 * s));
}

void LuPersonalInfoItemWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    if (m_type == 0) {
        m_lineEdit->hide();
        if (m_imageView) {
            m_imageView->setGeometry(int(0.61 * width()), int(3 * s), int(96 * s), int(96 * s));
            m_imageView->setDefaultImage(QStringLiteral(":/images/student/userHead.png"), int(96 * s), int(96 * s));
        }
    } else {
        // In a row 786 wide at scale 1 the field runs from 463 to 693, just short of the button at
        // 695.
        m_lineEdit->setGeometry(int(0.59 * width()), 0, int(230 * s), int(101 * s));
        m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:rgb(92,98,117);border:none;"
                                                 "font-size:%1px;font-family:Microsoft YaHei;}")
                                      .arg(QString::number(double(35 * s))));
        // The sheet gives the family, size and colour; weight and letter spacing are then added on
        // the font.
        QFont font = m_lineEdit->font();
        font.setWeight(63);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2 * s);
        m_lineEdit->setFont(font);
    }
    // There is no button until setRightButtonPixmap is first called.
    if (m_rightButton) {
        m_rightButton->setGeometry(int(695 * s), int(24 * s), int(53 * s), int(53 * s));
        m_rightButton->setIconSize(QSize(int(53 * s), int(53 * s)));
    }
}
