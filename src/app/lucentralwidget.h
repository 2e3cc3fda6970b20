#pragma once

#include "widgets/lunwidget.h"

class QStackedWidget;
class LuTitleWidget;

// The main window's page host: a 20-pixel title bar over a page stack, and a half-transparent shade
// that dims the page stack (not the title bar) while a prompt is open. Subclasses own the pages
// and map page numbers to them.
class LuCentralWidget : public LuNWidget {
    Q_OBJECT

public:
    explicit LuCentralWidget(QWidget* parent = nullptr);

    virtual void setCurrentPage(int page) = 0;
    virtual int currentPage() = 0;

    void setShade(bool on);
    bool isShadeOn() const;
    void setTitleBackgroundColor(const QColor& color);
    int titleHeight() const;
    int addPage(QWidget* page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    LuTitleWidget* m_titleWidget = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QWidget* m_shadeWidget = nullptr;
};
