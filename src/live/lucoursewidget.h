#pragma once

#include "widgets/lunroundrectwidget.h"

class LuWebEngineView;

// The courseware panel of the live screen: a white rounded panel (design size 871 x 507) holding
// the courseware web view.
class LuCourseWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuCourseWidget(QWidget* parent = nullptr);

    LuWebEngineView* webView() const { return m_webView; }
    // Replaces the view with a new one; nothing in the client calls it.
    void recreateWebView();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWebView();

    LuWebEngineView* m_webView = nullptr;
};
