/*
 * Makes plain-text labels and keeps a card's row of tag pills: replaceTags builds the labels
 * unplaced, and placeTags later gives them position, style and visibility.
 */
#include "schedule/lulessoncardparts.h"

#include <QLabel>

QLabel* LuLessonCardParts::plainLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Names, descriptions and tags come from the service.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void LuLessonCardParts::replaceTags(QList<QLabel*>* labels, const QStringList& texts, QWidget* parent)
{
    // The old labels are deleted at once, so pointers to them taken before this call become
    // invalid.
    qDeleteAll(*labels);
    labels->clear();
    for (const QString& text : texts) {
        QLabel* tag = plainLabel(parent, QStringLiteral("tagLabel"));
        tag->setText(text);
        tag->setAlignment(Qt::AlignCenter);
        labels->append(tag);
    }
}

void LuLessonCardParts::placeTags(const QList<QLabel*>& labels, int cardWidth, float s)
{
    const int n = labels.size();
    if (n < 1)
        return;
    const int gap = int(11 * s);
    // At scale 1 and width 943, 3 tags keep the full 159 and start at 471 - 249 = 222; 6 tags
    // shrink to 157 - 11 = 146 and start at 6.
    const int tagWidth = qMin(int(double(cardWidth) / n - gap), int(159 * s));
    int x = cardWidth / 2 - (n * tagWidth + (n - 1) * gap) / 2;
    for (QLabel* tag : labels) {
        tag->setGeometry(x, int(454 * s), tagWidth, int(48 * s));
        tag->setStyleSheet(QStringLiteral("QLabel{background:rgb(113,136,165);border:%1px solid rgb(33,199,240);"
                                          "border-radius:%2px;font-size:%3px;color:white;"
                                          "font-family:Microsoft YaHei;}")
                               .arg(int(8 * s))
                               .arg(int(48 * s / 2))
                               .arg(int(25 * s)));
        tag->show();
        tag->raise();
        x += tagWidth + gap;
    }
}
