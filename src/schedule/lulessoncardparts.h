#pragma once

#include <QList>
#include <QStringList>

class QLabel;
class QWidget;

// What the schedule card and the notice card build alike: their text labels and the row of tag
// pills under the description.
class LuLessonCardParts {
public:
    // A label for a text of the service, shown as plain text.
    static QLabel* plainLabel(QWidget* parent, const QString& objectName);
    // Deletes the old pills and makes one centred label per text, in order, as children of parent.
    static void replaceTags(QList<QLabel*>* labels, const QStringList& texts, QWidget* parent);
    // Places the pills as one centred row at 454 design pixels in a card of that width and scale:
    // each at most 159 design pixels wide, 11 apart.
    static void placeTags(const QList<QLabel*>& labels, int cardWidth, float scale);
};
