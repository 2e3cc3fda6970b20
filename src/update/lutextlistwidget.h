#pragma once

#include <QStringList>

#include "widgets/lunwidget.h"

// Paints paragraphs as word-wrapped lines, 39 design pixels apart. Each painting sets the design height to
// what the lines need (39 per line plus 14), which the owner applies to the widget's size.
class LuTextListWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuTextListWidget(QWidget* parent = nullptr);

    // Replaces the paragraphs and repaints. An empty paragraph yields no line.
    void setTextList(const QStringList& list);
    QStringList textList() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_texts;
};
