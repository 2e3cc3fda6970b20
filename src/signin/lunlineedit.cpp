/*
 * Builds one input row from a line edit and two optional parts, an icon before it and a code
 * button after it, which are created on first use and therefore null-checked. Fonts and spacing
 * are design pixels multiplied by m_scale and are applied again on a resize. One timer drives the
 * count-down: startCodeCountdown disables the button and arms the timer, and slot_codeTimer rearms
 * it until the count has run out and the button is enabled again.
 */
#include "signin/lunlineedit.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "signin/nenterlineedit.h"

LuNLineEdit::LuNLineEdit(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuLineEdit"));
    setBaseSize(465, 60);
    m_lineEdit = new NEnterLineEdit(this);
    m_lineEdit->setEchoMode(QLineEdit::Password);
    m_layout = new QHBoxLayout;
    m_layout->addWidget(m_lineEdit);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
    m_tickTimer = new QTimer(this);
    m_remainingSeconds = 0;
    connect(m_lineEdit, &NEnterLineEdit::sigEnter, this, &LuNLineEdit::sigEnter);
    connect(m_tickTimer, &QTimer::timeout, this, &LuNLineEdit::slot_codeTimer);
}

void LuNLineEdit::setIcon(const QPixmap& pixmap)
{
    // The label is made once and later calls only swap its picture; index 0 puts it ahead of the
    // field the constructor has already added.
    if (!m_iconLabel) {
        m_iconLabel = new QLabel(this);
        m_iconLabel->setStyleSheet(QStringLiteral("background:transparent"));
        m_layout->insertWidget(0, m_iconLabel);
    }
    // The unscaled picture is kept because resizeEvent scales from it each time; rescaling an
    // already scaled copy would lose detail.
    m_icon = pixmap;
    m_iconLabel->setPixmap(m_icon);
    adjustSize();
}

void LuNLineEdit::setPasswordMode(bool on)
{
    m_lineEdit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void LuNLineEdit::setPlaceholderText(const QString& text)
{
    m_lineEdit->setPlaceholderText(text);
}

void LuNLineEdit::setFontPixelSize(int size)
{
    m_fontPixelSize = size;
}

void LuNLineEdit::setCodeButtonVisible(bool visible)
{
    // The button is created even when visible is false, so codeButton() is non-null after the
    // first call.
    if (!m_codeButton) {
        m_codeButton = new QPushButton(QStringLiteral("获取验证码"), this);
        QFont font(QStringLiteral("Microsoft Yahei"));
        // A font size must be above zero: at a scale of 0.02, 32 * 0.02 truncates to 0 and is
        // raised to 1.
        font.setPointSize(qMax(1, int(32 * m_scale)));
        font.setWeight(63);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 3 * m_scale);
        m_codeButton->setFont(font);
        m_codeButton->setObjectName(QStringLiteral("codeButton"));
        m_layout->addWidget(m_codeButton);
        connect(m_codeButton, &QPushButton::clicked, this, &LuNLineEdit::sigRightCodeButtonClick);
    }
    m_codeButton->setVisible(visible);
    updateCodeButtonStyle();
    adjustSize();
}

NEnterLineEdit* LuNLineEdit::lineEdit() const
{
    return m_lineEdit;
}

void LuNLineEdit::startCodeCountdown()
{
    if (!m_codeButton)
        return;
    // Disabling comes before the restyle because updateCodeButtonStyle picks the colour from
    // isEnabled(); the reverse order would keep the active blue.
    m_codeButton->setEnabled(false);
    updateCodeButtonStyle();
    m_remainingSeconds = s_countdownSeconds;
    m_tickTimer->stop();
    // A fresh timer has interval 0: the first count-down of a row shows 59 at once.
    m_tickTimer->start();
}

void LuNLineEdit::updateCodeButtonStyle()
{
    if (!m_codeButton)
        return;
    const QString color
        = m_codeButton->isEnabled() ? QStringLiteral("rgb(32,200,242)") : QStringLiteral("rgb(193,199,218)");
    // The selector relies on the object name "codeButton" given in setCodeButtonVisible; with
    // another name these rules would not apply.
    m_codeButton->setStyleSheet(
        QStringLiteral("QPushButton#codeButton{background-color:rgba(255,255,255,0);text-align:center;border:none;"
                       "font-family:Microsoft YaHei;font-Size:%1px;color:%2;}")
            .arg(int(32 * m_scale))
            .arg(color));
}

void LuNLineEdit::slot_codeTimer()
{
    // The timer repeats by default, so it is stopped on every tick and started again only while
    // the count goes on.
    m_tickTimer->stop();
    if (!m_codeButton)
        return;
    // A count of 1 becomes 0 and the button reads "0s" for one more second; the next tick finds 0
    // and enables it.
    if (m_remainingSeconds != 0) {
        --m_remainingSeconds;
        m_codeButton->setText(QStringLiteral("%1s重新获取").arg(m_remainingSeconds));
        m_tickTimer->start(s_tickMs);
    } else {
        m_codeButton->setEnabled(true);
        updateCodeButtonStyle();
        m_codeButton->setText(QStringLiteral("获取验证码"));
    }
}

void LuNLineEdit::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
}

void LuNLineEdit::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The underline keeps its fraction, 1.5px at a scale of 0.75, while the font sizes are cut to
    // whole pixels.
    setStyleSheet(QStringLiteral("QWidget{background:rgba(255,255,255,0);border-bottom: %1px solid "
                                 "#ECF4FF;border-radius:0}")
                      .arg(double(2 * m_scale), 0, 'g'));
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:rgb(92,98,117);border:none;"
                                             "font-size:%1px;font-family:Microsoft YaHei;}")
                                  .arg(int(m_fontPixelSize * m_scale)));
    // The style sheet above sets family and size; this font adds the letter spacing.
    QFont font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3 * m_scale);
    m_lineEdit->setFont(font);
    if (m_iconLabel) {
        const QSize iconSize(int(53 * m_scale), int(53 * m_scale));
        m_iconLabel->setPixmap(m_icon.scaled(iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_iconLabel->resize(iconSize);
    }
    if (m_codeButton && m_codeButton->isVisible())
        updateCodeButtonStyle();
    m_layout->setSpacing(int(36 * m_scale));
}
