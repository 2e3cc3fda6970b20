#pragma once

#include <QPixmap>
#include <QString>

#include "widgets/lunroundrectwidget.h"

class QPushButton;

// The About panel: logo, product name with the version, web site, telephone, the link to the user
// service agreement and the company line, beside a large figure.
class LuAboutWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuAboutWidget(QWidget* parent = nullptr);

    // "Quillmate英语  V" and the application version.
    static QString productLine();
    QPushButton* agreeButton() const { return m_agreeButton; }

signals:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_figurePixmap;
    QPixmap m_logoPixmap;
    QString m_webSite;
    QString m_telephone;
    QPushButton* m_agreeButton = nullptr;
};
