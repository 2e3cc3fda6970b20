#pragma once

#include <QColor>
#include <QString>

#include "widgets/lunwidget.h"

// A rounded, optionally bordered panel drawn through the style sheet it builds from its five settings.
// The rule's selector is the plain class QWidget, so children that want another background set their own.
class LuNRoundRectWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuNRoundRectWidget(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    void setBorder(const QString& style, int width, const QColor& color);
    // Not scaled: a caller that wants a scaled radius passes a scaled value.
    void setRadius(int radius);
    void updateStyleSheet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QString m_borderStyle = QStringLiteral("dotted");
    int m_borderWidth = 0;
    QColor m_borderColor = QColor(255, 255, 255, 255);
    QColor m_backgroundColor = QColor(255, 255, 255, 255);
    int m_radius = 20;
};
