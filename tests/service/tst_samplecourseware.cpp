// The local service's sample courseware in a plain web view of the sizes the classroom gives it: the
// stage scales to its view as a courseware stage does, so every button is on screen, unclipped,
// whatever the screen.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "coursewareroutes.h"
#include "localservice.h"

namespace {
// A bare page: the courseware's prompts (asking for the client's data) get no answer.
class SilentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

// Runs the script in the page and waits for its (JSON text) result.
QJsonObject evaluate(QWebEnginePage* page, const QString& script)
{
    QString result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QJsonObject();
    return QJsonDocument::fromJson(result.toUtf8()).object();
}

// For every button of the stage: whether the point in its middle is on the screen and shows that
// button (not clipped, not covered), and whether the page can be scrolled at all.
const char* const s_layoutScript = R"(JSON.stringify((function () {
    var buttons = Array.prototype.slice.call(document.querySelectorAll("#buttons button"));
    var hidden = buttons.filter(function (button) {
        var r = button.getBoundingClientRect();
        var x = r.left + r.width / 2, y = r.top + r.height / 2;
        return x < 0 || y < 0 || x >= innerWidth || y >= innerHeight || document.elementFromPoint(x, y) !== button;
    }).map(function (button) { return button.id; });
    var root = document.scrollingElement;
    var stage = document.getElementById("stage").getBoundingClientRect();
    return { buttons: buttons.length, hidden: hidden.join(","),
             scrolls: root.scrollHeight > innerHeight || root.scrollWidth > innerWidth,
             stageWidth: stage.width, stageHeight: stage.height,
             scale: typeof courseware.scale === "function" ? courseware.scale() : 1 };
})()))";
} // namespace

class TestSampleCourseware : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stageFitsItsView_data();
    void stageFitsItsView();

private:
    lutest::LocalService m_service;
    std::unique_ptr<lutest::CoursewareRoutes> m_courseware;
};

void TestSampleCourseware::initTestCase()
{
    m_courseware = std::make_unique<lutest::CoursewareRoutes>(m_service);
    QVERIFY(m_service.start());
}

void TestSampleCourseware::cleanupTestCase()
{
    m_service.stop();
}

void TestSampleCourseware::stageFitsItsView_data()
{
    // The courseware view of the live screen: 835 x 469 design pixels times the screen's scale.
    QTest::addColumn<QSize>("view");
    QTest::addColumn<double>("scale");
    QTest::newRow("1920 x 1080") << QSize(835, 469) << 1.0;
    QTest::newRow("1366 x 768") << QSize(593, 333) << 333.0 / 469;
    QTest::newRow("3840 x 2160") << QSize(1670, 938) << 2.0;
    // A view of another shape: the whole stage still shows, centred.
    QTest::newRow("wide view") << QSize(900, 300) << 300.0 / 469;
}

void TestSampleCourseware::stageFitsItsView()
{
    QFETCH(QSize, view);
    QFETCH(double, scale);
    QWebEngineView web;
    auto* page = new SilentPage(&web);
    web.setPage(page);
    web.resize(view);
    web.show();
    QVERIFY(QTest::qWaitForWindowExposed(&web));
    QSignalSpy loaded(web.page(), &QWebEnginePage::loadFinished);
    web.load(QUrl(lutest::CoursewareRoutes::coursewareUrl(m_service.baseUrl(), 1) + QStringLiteral("/page1/0")));
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.constFirst().at(0).toBool());
    // The page has the view's size once the engine has laid it out.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(web.page(), QStringLiteral("JSON.stringify({w: innerWidth})")).value(QStringLiteral("w")).toInt(),
        view.width(), 10000);

    const QJsonObject layout = evaluate(web.page(), QString::fromLatin1(s_layoutScript));
    QCOMPARE(layout.value(QStringLiteral("buttons")).toInt(), 10);
    QCOMPARE(layout.value(QStringLiteral("hidden")).toString(), QString());
    QCOMPARE(layout.value(QStringLiteral("scrolls")).toBool(), false);
    QVERIFY(qAbs(layout.value(QStringLiteral("scale")).toDouble() - scale) < 0.01);
    QVERIFY(qAbs(layout.value(QStringLiteral("stageWidth")).toDouble() - 835 * scale) < 2);
    QVERIFY(qAbs(layout.value(QStringLiteral("stageHeight")).toDouble() - 469 * scale) < 2);
}

QTEST_MAIN(TestSampleCourseware)
#include "tst_samplecourseware.moc"
