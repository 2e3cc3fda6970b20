/*
 * Holds what the speech bubbles have in common: a text that sets the bubble's height, an avatar
 * that alternates between two pictures while a clip plays, a play button and a mask. The bubble
 * plays nothing itself; it reports the click with its current state, and the page calls
 * setPlayState and the voice animation in return. Derived classes supply the style and place the
 * children.
 */
#include "homework/luworkbubblewidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "widgets/luimageview.h"
#include "widgets/lupixmaplibrary.h"

namespace {

const QString s_maskStyle = QStringLiteral("QWidget{background:rgba(255,255,255,0.5)}");

QIcon scaledIcon(const QString& path, int width, int height)
{
    return QIcon(LuPixmapLibrary::pixmap(path).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

LuWorkBubbleWidget::LuWorkBubbleWidget(const Style& style, QWidget* parent)
    : LuNWidget(parent)
    , m_style(style)
{
    setBaseSize(style.designWidth, style.heightExtra);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;border-radius:0px;}"));

    m_avatar = new LuImageView(this);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setDefaultImage(style.normalAvatar, int(style.avatarDefaultSize.width() * m_scale),
        int(style.avatarDefaultSize.height() * m_scale));

    m_textLabel = makeTextLabel(this, scaled(style.labelWidth), style.fontSize * m_scale);

    m_avatarMask = new QWidget(this);
    m_avatarMask->setObjectName(QStringLiteral("avatarMask"));
    m_avatarMask->setStyleSheet(s_maskStyle);
    m_avatarMask->hide();

    m_playButton = new QPushButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->hide();
    setPlayState(Luplayer_stopped);
    // The state is read at the click, not when connecting. It is not changed here, so the receiver
    // sees what the button showed.
    connect(m_playButton, &QPushButton::clicked, this, [this] { emit buttonClicked(m_playState); });

    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setStyleSheet(s_maskStyle);
    m_mask->hide();
}

// The fixed width is what lets the label wrap and lets fitLabelHeight ask for a matching height.
QLabel* LuWorkBubbleWidget::makeTextLabel(QWidget* parent, int fixedWidth, float fontSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("textLabel"));
    // Question and answer texts come from the service: never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(fixedWidth);
    label->setStyleSheet(QStringLiteral("QLabel{background:transparent;border:0px;font-family:Microsoft YaHei;"
                                        "font-size:%1px;color:rgba(51,54,66,1);}")
                             .arg(double(fontSize)));
    return label;
}

int LuWorkBubbleWidget::fitLabelHeight(QLabel* label)
{
    // Applies the style sheet first, since otherwise the height would be measured with the default
    // font. A label that reports no height for its width returns -1, which becomes 0 below.
    label->ensurePolished();
    const int height = label->heightForWidth(label->width());
    label->setFixedHeight(qMax(0, height));
    return label->height();
}

void LuWorkBubbleWidget::setText(const QString& text)
{
    m_textLabel->setText(text);
    fitLabelHeight(m_textLabel);
    // The label is measured in screen pixels and the base size is in design units, hence the
    // division: 60 pixels at scale 0.5 are 120 units, and with 63 extra the height is 183. The
    // label must therefore be fitted first.
    setBaseSize(m_style.designWidth, int(float(labelHeight()) / m_scale + float(m_style.heightExtra)));
    layoutChildren();
    update();
}

QString LuWorkBubbleWidget::text() const
{
    return m_textLabel->text();
}

int LuWorkBubbleWidget::labelHeight() const
{
    return m_textLabel->height();
}

void LuWorkBubbleWidget::setAvatarUrl(const QString& url)
{
    m_avatar->setNetUrl(url);
}

void LuWorkBubbleWidget::showMask()
{
    m_mask->show();
    m_mask->raise();
}

void LuWorkBubbleWidget::hideMask()
{
    m_mask->hide();
}

bool LuWorkBubbleWidget::isMasked() const
{
    // isHidden looks only at the mask's own setting, so a mask that is switched on counts even
    // while the page around it is not shown.
    return !m_mask->isHidden();
}

void LuWorkBubbleWidget::setPlayerVisible(int visible)
{
    m_playerVisible = visible;
    if (visible == 1) {
        m_avatarMask->show();
        m_playButton->show();
        // Raised above the avatar mask so that the button stays clear and receives the clicks.
        m_playButton->raise();
    }
}

void LuWorkBubbleWidget::setPlayState(Luplayer_status state)
{
    // Stopped and paused share one icon, so this field is the only thing that tells a later click
    // whether to start anew or resume.
    m_playState = state;
    if (state == Luplayer_playing) {
        m_playButton->setIcon(scaledIcon(QStringLiteral(":/images/animation/voice/ZY_stop_normall.png"), 21, 24));
        m_playButton->setIconSize(QSize(scaled(21), scaled(24)));
    } else {
        m_playButton->setIcon(scaledIcon(QStringLiteral(":/images/animation/voice/ZY_Playing_normal.png"), 21, 29));
        m_playButton->setIconSize(QSize(scaled(21), scaled(29)));
    }
}

void LuWorkBubbleWidget::startVoiceAnimation()
{
    if (!m_voiceTimer)
        m_voiceTimer = new QTimer(this);
    // Every start adds one connection; stopVoiceAnimation removes them all.
    connect(m_voiceTimer, &QTimer::timeout, this, &LuWorkBubbleWidget::toggleAvatar);
    m_voiceTimer->start(200);
}

void LuWorkBubbleWidget::stopVoiceAnimation()
{
    if (!m_voiceTimer)
        return;
    // Removes every connection of the timer at once, so the next start begins with exactly one.
    disconnect(m_voiceTimer, nullptr, nullptr, nullptr);
    m_voiceTimer->stop();
}

bool LuWorkBubbleWidget::isVoiceAnimationRunning() const
{
    return m_voiceTimer && m_voiceTimer->isActive();
}

void LuWorkBubbleWidget::toggleAvatar()
{
    // A reference to the flag the style points to, so the flip below is seen by every bubble using
    // that flag. The picture is chosen before the flip.
    bool& speaking = *m_style.speakingNext;
    const QString& picture = speaking ? m_style.speakingAvatar : m_style.normalAvatar;
    m_avatar->setDefaultImage(picture, scaled(78), scaled(78));
    speaking = !speaking;
}

void LuWorkBubbleWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    layoutChildren();
}
