#pragma once

#include <QWebEngineView>

#include <functional>

class LuJSPromptDelegate;
class LuPageInfoLabel;
class LuWebPage;

// The client's embedded browser: the courseware in class and the service's H5 pages. Its page
// (LuWebPage) answers the pages' prompts through its delegates; script calls run with or without a
// result callback; a page-counter strip can show at its bottom.
class LuWebEngineView : public QWebEngineView {
    Q_OBJECT

public:
    explicit LuWebEngineView(QWidget* parent = nullptr);

    LuWebPage* webPage() const { return m_page; }
    void addPromptDelegate(LuJSPromptDelegate* delegate);
    // Runs the script in the page; its result is written to the debug output when it arrives.
    void runJavaScript(const QString& script);
    // Runs the script and hands its result to the callback on the GUI thread, unless the view has
    // gone meanwhile.
    void runJavaScriptWithCallback(const QString& script, const std::function<void(const QVariant&)>& callback);
    // Stops whatever the view loads and shows the empty page; the browser forgets its cookies, its
    // cache and its visited links (of every view: they share one profile).
    void clearPage();
    // Shows "current/total" in the counter when visible is true.
    void setPageInfo(int current, int total, bool visible);

public slots:
    // The counter along the view's bottom: (0, height - 30, width, 30).
    void updatePageInfoLabelGeometry();

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LuWebPage* m_page = nullptr;
    LuPageInfoLabel* m_pageInfoLabel = nullptr;
    bool m_pageInfoVisible = false;
};
