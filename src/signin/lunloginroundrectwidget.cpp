/*
 * Arranges the two input rows and the buttons of the card and turns their signals into the card's
 * own. The constructor creates the children before connecting them, and resizeEvent places them in
 * design pixels multiplied by m_scale. The error line is drawn by paintEvent from three fields
 * that the setters store before scheduling a repaint. A request for a code passes through
 * onCodeButtonClicked, which checks the telephone field before it starts the count-down and emits
 * the signal.
 */
#include "signin/lunloginroundrectwidget.h"

#include <QPainter>
#include <QPushButton>

#include "signin/lunlineedit.h"
#include "signin/nenterlineedit.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

LuNLoginRoundRectWidget::LuNLoginRoundRectWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    initWidgets();
    initConnections();
}

void LuNLoginRoundRectWidget::initWidgets()
{
    setBaseSize(691, 531);
    m_errorShown = false;
    // Painted if setErrorVisible(true) is called before any setErrorText.
    m_errorText = QStringLiteral("用户名或者密码输入错误");
    m_errorSize = 20;

    m_phoneLineEdit = new LuNLineEdit(this);
    m_phoneLineEdit->setObjectName(QStringLiteral("phoneLineEdit"));
    // A row starts in password echo mode, so the telephone row has to switch it off; the code row
    // leaves it on and masks its input.
    m_phoneLineEdit->setPasswordMode(false);
    m_phoneLineEdit->setPlaceholderText(QStringLiteral("请输入手机号"));
    m_phoneLineEdit->setIcon(LuPixmapLibrary::pixmap(QStringLiteral(":/images/login/nPhone.png")));

    m_codeLineEdit = new LuNLineEdit(this);
    m_codeLineEdit->setObjectName(QStringLiteral("codeLineEdit"));
    m_codeLineEdit->setPlaceholderText(QStringLiteral("请输入验证码"));
    m_codeLineEdit->setIcon(LuPixmapLibrary::pixmap(QStringLiteral(":/images/login/nLock.png")));
    // This call creates the code button; without it startCodeCountdown would return at once.
    m_codeLineEdit->setCodeButtonVisible(true);

    m_loginButton = new LuChartletButton(this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setText(QStringLiteral("登  录"));
    m_loginButton->setImages(QStringLiteral(":/images/login/DL_Sign in_normal.png"),
        QStringLiteral(":/images/login/DL_Sign in_pressed.png"),
        QStringLiteral(":/images/login/DL_Sign in_pressed.png"));

    m_forgetButton = new QPushButton(QStringLiteral("Forget password"), this);
    m_forgetButton->setObjectName(QStringLiteral("forgetButton"));
    // An explicitly hidden child stays hidden when the card is shown, until
    // setForgetPasswordVisible(true).
    m_forgetButton->hide();
}

void LuNLoginRoundRectWidget::initConnections()
{
    connect(m_forgetButton, &QPushButton::clicked, this, &LuNLoginRoundRectWidget::forgetPasswordButtonClicked);
    // Enter in the code field acts as a click on the sign-in button.
    connect(m_codeLineEdit, &LuNLineEdit::sigEnter, m_loginButton, [this] { emit m_loginButton->clicked(false); });
    // Enter in the telephone row moves on to the code field instead of signing in.
    connect(m_phoneLineEdit, &LuNLineEdit::sigEnter, m_codeLineEdit->lineEdit(),
        [this] { m_codeLineEdit->lineEdit()->setFocus(); });
    connect(m_codeLineEdit, &LuNLineEdit::sigRightCodeButtonClick, this, &LuNLoginRoundRectWidget::onCodeButtonClicked);
}

// Changes the text without making it visible; that takes setErrorVisible(true).
void LuNLoginRoundRectWidget::setErrorText(const QString& text, int size)
{
    m_errorText = text;
    m_errorSize = size;
    update();
}

void LuNLoginRoundRectWidget::setErrorVisible(bool visible)
{
    m_errorShown = visible;
    update();
}

void LuNLoginRoundRectWidget::setForgetPasswordVisible(bool visible)
{
    m_forgetButton->setVisible(visible);
}

LuNLineEdit* LuNLoginRoundRectWidget::phoneLineEdit() const
{
    return m_phoneLineEdit;
}

LuNLineEdit* LuNLoginRoundRectWidget::codeLineEdit() const
{
    return m_codeLineEdit;
}

LuChartletButton* LuNLoginRoundRectWidget::loginButton() const
{
    return m_loginButton;
}

void LuNLoginRoundRectWidget::onCodeButtonClicked()
{
    if (m_phoneLineEdit->lineEdit()->text().isEmpty()) {
        // Set directly, since the setErrorText call that follows schedules the repaint for both
        // changes.
        m_errorShown = true;
        setErrorText(QStringLiteral("请输入手机号"), 30);
        return;
    }
    // The count-down disables the button before the signal goes out, so a second click cannot ask
    // for another code while it runs.
    m_codeLineEdit->startCodeCountdown();
    emit passWordLineButtonClicked();
}

void LuNLoginRoundRectWidget::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the error text ends up on top.
    LuNRoundRectWidget::paintEvent(event);
    if (!m_errorShown)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, int(m_errorSize * m_scale)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3 * m_scale);
    painter.setFont(font);
    painter.setPen(QColor(237, 149, 149));
    // With size 30 and scale 1 the box is 40 high, from y 43 to 83, and so ends above the
    // telephone row at 112.
    painter.drawText(
        QRect(0, int(43 * m_scale), width(), int((m_errorSize + 10) * m_scale)), Qt::AlignCenter, m_errorText);
}

void LuNLoginRoundRectWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    // At scale 1 the rows cover y 112 to 179 and 219 to 286. A changed size also brings each row
    // its own resizeEvent, which rescales its fonts.
    m_phoneLineEdit->setGeometry(int(82 * m_scale), int(112 * m_scale), int(563 * m_scale), int(67 * m_scale));
    m_codeLineEdit->setGeometry(int(82 * m_scale), int(219 * m_scale), int(563 * m_scale), int(67 * m_scale));
    // Centred by taking half the button's 483 from half the card: at width 691 and scale 1, 345 -
    // 241.5 truncates to x 103.
    m_loginButton->setGeometry(
        int(width() / 2 - 483 * m_scale / 2), int(371 * m_scale), int(483 * m_scale), int(111 * m_scale));
    // The rectangle is in the button's own coordinates and reads its width, so it must come after
    // setGeometry.
    m_loginButton->setTextRect(QRect(0, int(22 * m_scale), m_loginButton->width(), int(50 * m_scale)));
    QFont buttonFont(QStringLiteral("Microsoft YaHei"));
    buttonFont.setPixelSize(qMax(1, int(37 * m_scale)));
    m_loginButton->setTextStyle(buttonFont, Qt::white);
    m_forgetButton->setGeometry(
        int(width() / 2 - 90 * m_scale), int(476 * m_scale), int(180 * m_scale), int(20 * m_scale));
    m_forgetButton->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:rgb(92,98,117);font-size:%1px;}")
            .arg(int(18 * m_scale)));
}
