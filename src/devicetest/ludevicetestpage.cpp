/*
 * Creates the list and answer buttons that the test pages have in common, places them by design
 * coordinates on an 853 x 664 page, and ties a page to the engine's reports and to a device
 * manager. Nothing here fills the list, sets m_testing or registers the page with the engine; a
 * derived page has to do that through the protected methods. Pixel sizes, including those written
 * into the list's style sheet, depend on the current scale, so they are worked out again on every
 * resize.
 */
#include "devicetest/ludevicetestpage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "app/lumainwindow.h"
#include "engine/agoradevicemanager.h"
#include "engine/agoraobject.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"

// The buttons and the list must exist before the first resize event arrives, because resizeEvent
// uses all three without a null check.
LuDeviceTestPage::LuDeviceTestPage(QWidget* parent)
    : LuNWidget(parent)
{
    setBaseSize(853, 664);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);border-radius:20px;}"));

    m_successButton = makeAnswerButton(QStringLiteral("successButton"));
    m_failedButton = makeAnswerButton(QStringLiteral("failedButton"));

    m_deviceList = new QComboBox(this);
    m_deviceList->setObjectName(QStringLiteral("deviceList"));
    m_deviceList->setMaxVisibleItems(3);
    // The styled delegate lets the style sheet size and colour the items.
    m_deviceList->setItemDelegate(new QStyledItemDelegate(m_deviceList));
    // view()->window() is the list's separate popup window, not this page. It has to be frameless
    // and translucent, or an opaque rectangle would show behind the rounded corners that the style
    // sheet gives the item view.
    QWidget* popup = m_deviceList->view()->window();
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
    applyDeviceListStyle();
}

LuDeviceTestPage::~LuDeviceTestPage()
{
    // hasInstance() comes first so that a page destroyed when there is no engine wrapper does not
    // ask for one. The receiver is compared with this page because another page may have taken
    // over meanwhile, and clearing it regardless would cut that page off from its reports.
    if (AgoraObject::hasInstance() && AgoraObject::Instance()->GetEventReceiver() == this)
        AgoraObject::Instance()->SetEventReceiver(nullptr);
}

LuChartletButton* LuDeviceTestPage::makeAnswerButton(const QString& name)
{
    auto* button = new LuChartletButton(this);
    button->setObjectName(name);
    button->setImages(QStringLiteral(":/images/button/yellow_Buttons255x122_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons255x122_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons255x122_Pressing.png"));
    return button;
}

void LuDeviceTestPage::setQuestionText(const QString& text)
{
    // The question has no widget of its own in this class, so a change needs a repaint; the answer
    // texts go straight to their buttons.
    m_questionText = text;
    update();
}

void LuDeviceTestPage::setSuccessText(const QString& text)
{
    m_successText = text;
    m_successButton->setText(text);
}

void LuDeviceTestPage::setFailedText(const QString& text)
{
    m_failedText = text;
    m_failedButton->setText(text);
}

bool LuDeviceTestPage::acceptsEngineEvents() const
{
    return m_testing && isVisible();
}

void LuDeviceTestPage::takeEngineEvents()
{
    // m_agoraObject is null until this has run. The engine has one receiver at a time, so the page
    // that called last gets the reports.
    m_agoraObject = AgoraObject::Instance();
    m_agoraObject->SetEventReceiver(this);
}

void LuDeviceTestPage::fillDeviceList(AgoraDeviceManager& manager)
{
    // A new filling allows the no-device message to appear once more.
    m_noDeviceMessageShown = false;
    const int count = manager.GetDeviceCount();
    m_deviceList->clear();
    // A new QPixmap has undefined content, so it must be filled before it is used as an icon.
    QPixmap transparent(49, 70);
    transparent.fill(Qt::transparent);
    for (int index = 0; index < count; ++index) {
        QString name;
        QString id;
        if (!manager.GetDevice(index, name, id))
            continue;
        // For the first item the combo box goes from index -1 to 0 and emits its change signal
        // inside addItem, so a directly connected slot runs before the id is stored and selected
        // below.
        m_deviceList->addItem(QIcon(transparent), name);
        if (index == 0) {
            m_currentDeviceId = id;
            manager.SetCurDevice(id);
        }
    }
}

bool LuDeviceTestPage::isDeviceIndex(int index, const AgoraDeviceManager& manager)
{
    // One comparison covers both ends of the range: -1 turns into 4294967295, which is not below a
    // count of, say, 2. With a count of 0 no index passes.
    return uint(index) < uint(manager.GetDeviceCount());
}

void LuDeviceTestPage::showNoDeviceMessage(const QString& text, const QString& buttonText)
{
    if (m_noDeviceMessageShown)
        return;
    // Set before the box opens, so that a second request arriving while it is up returns at the
    // check above instead of stacking another box.
    m_noDeviceMessageShown = true;
    LuMainWindow* window = LuMainWindow::instance();
    window->setShade(true);
    LuMessageBox::showMessage(text, buttonText, window);
    window->setShade(false);
}

void LuDeviceTestPage::paintText(
    QPainter& painter, const QRect& rect, const QString& text, qreal letterSpacing, bool wordWrap)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(false);
    // The cast cuts off the fraction, and qMax keeps the size valid, since Qt rejects a pixel size
    // of 0 or less. A y factor of 0.5 gives 15; 0.02 gives 0.6, which becomes 0 and then 1. The
    // letter spacing is used as passed, in pixels, without scaling here.
    font.setPixelSize(qMax(1, int(30 * m_yScale)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    painter.setFont(font);
    painter.setPen(QColor(92, 98, 117));
    painter.drawText(rect, Qt::AlignCenter | (wordWrap ? Qt::TextWordWrap : 0), text);
}

void LuDeviceTestPage::resizeEvent(QResizeEvent* event)
{
    // The inherited handling runs before any scaled value is read below.
    LuNWidget::resizeEvent(event);
    m_deviceList->setGeometry(scaledRect(186, 448, 480, 70));
    m_failedButton->setGeometry(scaledRect(113, 533, 255, 122));
    m_successButton->setGeometry(scaledRect(487, 533, 255, 122));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, int(37 * m_yScale)));
    for (LuChartletButton* button : { m_failedButton, m_successButton }) {
        button->setTextStyle(font, Qt::white);
        // The rectangle is relative to the button, which is why both buttons can share it: 70
        // units on the left, 111 for the text and 74 left over make up the 255 of the button's
        // width.
        button->setTextRect(scaledRect(70, 32, 111, 38));
    }
    const int iconSide = scaled(49);
    m_deviceList->setIconSize(QSize(iconSide, scaled(70)));
    // This has to follow setGeometry, because the style sheet contains pixel values for the
    // current scale and the list's own height for the scroll bar.
    applyDeviceListStyle();
}

// Each part of the sheet gets its values before the parts are joined, so %1 can mean something
// different in each. Joining first would let one arg call fill the %1 of every part. Colours with
// eight digits start with alpha: #FF5C6275 is opaque rgb(92,98,117), the same colour as the pen in
// paintText.
void LuDeviceTestPage::applyDeviceListStyle()
{
    const auto px = [this](int design) { return QString::number(scaled(design)); };
    m_deviceList->setStyleSheet(
        QStringLiteral("QComboBox{background:rgb(232,248,255);border:0px solid rgb(253,183,113);"
                       "border-radius:%1px;font-family:Microsoft YaHei;font-size:%2px;padding-left:%3px;"
                       "color:#FF5C6275;}")
            .arg(px(30), px(20), px(4))
        + QStringLiteral("QComboBox::down-arrow{image:url(:/images/common/JC_drop-downicon_normal.png);"
                         "width:%1px;height:%1px;}"
                         "QComboBox::down-arrow:on{image:url(\":/images/common/JC_drop down icon_Unfold.png\");}")
              .arg(px(44))
        + QStringLiteral("QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;"
                         "right:%1px;width:%2px;border-left-width:0px;border-left-color:gray;"
                         "border-left-style:solid;border-top-right-radius:%3px;border-bottom-right-radius:%3px;}")
              .arg(px(20), px(30), px(3))
        + QStringLiteral("QComboBox QAbstractItemView{height:%1px;background:white;color:#FF5C6275;"
                         "border-radius:%2px;border:1px solid rgb(232,248,255);font-size:%3px;"
                         "padding:1px 2px 1px %4px;selection-background-color:rgb(232,248,255);"
                         "selection-color:#FF5C6275;outline:0px;}")
              .arg(px(25), px(10), px(20), px(2))
        + QStringLiteral("QComboBox QAbstractItemView::item{min-height:%1px;}"
                         "QComboBox QAbstractItemView::item:hover{background:rgb(232,248,255);}")
              .arg(px(70))
        + QStringLiteral("QComboBox QScrollBar:vertical{width:%1px;height:%2px;border-radius:%3px;"
                         "border:0px solid white;background:white;}"
                         "QComboBox QScrollBar::handle:vertical{width:%4px;min-height:%5px;border-radius:%3px;"
                         "border:1px solid #FFB7BCCF;background:#FFB7BCCF;}")
              .arg(px(12), QString::number(m_deviceList->height()), px(5), px(10), px(70)));
}
