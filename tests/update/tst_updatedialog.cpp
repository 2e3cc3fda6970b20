// The update dialog and its pages on their own: page switching, what the buttons do, the texts and sizes of
// the pages, and screenshots of the three pages.

#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "update/lutextlistwidget.h"
#include "update/luupdatedetailwidget.h"
#include "update/luupdatedialog.h"
#include "update/luupdatedownloadwidget.h"
#include "update/luupdatehintwidget.h"
#include "core/threadmanager.h"
#include "model/versiondata.h"
#include "widgets/luchartletbutton.h"

namespace {

VersionData sampleVersion(bool forced)
{
    VersionData data;
    data.id = 7;
    data.buildId = 5;
    data.buildVersion = QStringLiteral("8.19.0");
    data.remark = QStringLiteral("1. 课堂画面更清晰\n2. 修复了作业录音偶尔中断的问题\n3. 更新后请重新登录");
    data.forceUpdate = forced;
    data.url = QStringLiteral("https://example.invalid/Update.exe");
    return data;
}

// Where the screenshots go: $LU_SCREENSHOT_DIR when set, else the working folder.
QString screenshotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("LU_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void sizeAndPages();
    void forcedUpdateHidesLater_data();
    void forcedUpdateHidesLater();
    void buttons_data();
    void buttons();
    void progressText_data();
    void progressText();
    void notesGrowWithLines();
    void englishTexts();
    void dragging();
    void screenshots();
};

void TestUpdateDialog::cleanupTestCase()
{
    // "立即更新" reaches the version controller, which starts the HTTP worker thread.
    ThreadManager::releaseThreads();
}

void TestUpdateDialog::sizeAndPages()
{
    LuUpdateDialog dialog;
    dialog.setVersionData(sampleVersion(false));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The test screen is 1920 x 1080: scale 1.
    QCOMPARE(dialog.size(), QSize(550, 551));
    auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("pageStack"));
    QVERIFY(stack);
    QCOMPARE(stack->geometry(), QRect(0, 243, 550, 299));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuUpdateDetailWidget"));
    QCOMPARE(stack->widget(1)->objectName(), QStringLiteral("LuUpdateDownloadWidget"));
    QCOMPARE(stack->widget(2)->objectName(), QStringLiteral("LuUpdateHintWidget"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->geometry(), QRect(477, 153, 28, 28));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("figureLabel"))->geometry(), QRect(163, 0, 252, 252));
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("figureLabel"))->pixmap(Qt::ReturnByValue).isNull());

    // Page numbers: 0 detail, 1 abandon, 2 download; others change nothing.
    dialog.setCurrentPage(1);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuUpdateHintWidget"));
    dialog.setCurrentPage(2);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuUpdateDownloadWidget"));
    dialog.setCurrentPage(3);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuUpdateDownloadWidget"));
    dialog.setCurrentPage(0);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("LuUpdateDetailWidget"));
}

void TestUpdateDialog::forcedUpdateHidesLater_data()
{
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("laterVisible");
    QTest::addColumn<QRect>("updateGeometry");
    QTest::newRow("optional") << false << true << QRect(287, 209, 194, 87);
    QTest::newRow("forced") << true << false << QRect(178, 209, 194, 87);
}

void TestUpdateDialog::forcedUpdateHidesLater()
{
    QFETCH(bool, forced);
    QFETCH(bool, laterVisible);
    QFETCH(QRect, updateGeometry);

    LuUpdateDialog dialog;
    dialog.setVersionData(sampleVersion(forced));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto* later = dialog.findChild<LuChartletButton*>(QStringLiteral("稍后再试"));
    auto* update = dialog.findChild<LuChartletButton*>(QStringLiteral("立即更新"));
    QVERIFY(later && update);
    QCOMPARE(later->isVisible(), laterVisible);
    QVERIFY(update->isVisible());
    QCOMPARE(update->geometry(), updateGeometry);
    QCOMPARE(update->caption(), QStringLiteral("立即更新"));
    QCOMPARE(later->caption(), QStringLiteral("稍后再试"));
}

void TestUpdateDialog::buttons_data()
{
    // Starting page, whether the download page already holds a successful download, the buttons pressed in
    // order (objectNames), then the expected outcome: the dialog's result (-1 still open), the page shown and
    // the number of downloadStop() signals.
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("stops");

    const int open = -1;
    const int rejected = QDialog::Rejected;
    const int accepted = QDialog::Accepted;
    QTest::newRow("later rejects") << 0 << false << QStringList { "稍后再试" } << rejected << 0 << 0;
    QTest::newRow("close on detail rejects") << 0 << false << QStringList { "closeButton" } << rejected << 0 << 0;
    QTest::newRow("update shows download page") << 0 << false << QStringList { "立即更新" } << open << 2 << 0;
    QTest::newRow("update after success accepts") << 0 << true << QStringList { "立即更新" } << accepted << 0 << 0;
    QTest::newRow("close on download page asks") << 2 << false << QStringList { "closeButton" } << open << 1 << 1;
    QTest::newRow("give up returns to detail") << 2 << false << QStringList { "closeButton", "确定" } << open << 0 << 1;
    QTest::newRow("go on returns to download") << 2 << false << QStringList { "closeButton", "取消" } << open << 2 << 1;
    QTest::newRow("go on after success accepts")
        << 2 << true << QStringList { "closeButton", "取消" } << accepted << 1 << 1;
    QTest::newRow("close on abandon page rejects")
        << 2 << false << QStringList { "closeButton", "closeButton" } << rejected << 1 << 1;
}

void TestUpdateDialog::buttons()
{
    QFETCH(int, startPage);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, presses);
    QFETCH(int, result);
    QFETCH(int, page);
    QFETCH(int, stops);

    LuUpdateDialog dialog;
    dialog.setVersionData(sampleVersion(false));
    dialog.downloadPage()->setProgress(37);
    dialog.downloadPage()->setDownloadSucceeded(succeeded);
    dialog.setCurrentPage(startPage);
    QSignalSpy stopSpy(&dialog, &LuUpdateDialog::downloadStop);
    QSignalSpy finishedSpy(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (const QString& name : qAsConst(presses)) {
        auto* button = dialog.findChild<QPushButton*>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    if (result == -1) {
        QVERIFY(finishedSpy.isEmpty());
        QVERIFY(dialog.isVisible());
    } else {
        QCOMPARE(finishedSpy.count(), 1);
        QCOMPARE(finishedSpy.first().first().toInt(), result);
    }
    QCOMPARE(dialog.currentPage(), page);
    QCOMPARE(stopSpy.count(), stops);
    // Nothing in the dialog resets what the download reported.
    QCOMPARE(dialog.downloadPage()->progress(), 37);
    QCOMPARE(dialog.downloadPage()->downloadSucceeded(), succeeded);
}

void TestUpdateDialog::progressText_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << QStringLiteral("正在下载0%");
    QTest::newRow("37") << 37 << QStringLiteral("正在下载37%");
    QTest::newRow("full") << 100 << QStringLiteral("正在下载100%");
    QTest::newRow("not clamped") << 120 << QStringLiteral("正在下载120%");
}

void TestUpdateDialog::progressText()
{
    QFETCH(int, percent);
    QFETCH(QString, text);
    LuUpdateDownloadWidget page;
    QCOMPARE(page.text(), QStringLiteral("正在下载0%"));
    page.setProgress(percent);
    QCOMPARE(page.progress(), percent);
    QCOMPARE(page.text(), text);
}

void TestUpdateDialog::notesGrowWithLines()
{
    LuUpdateDialog dialog;
    dialog.setRemark(QStringLiteral("第一行\n\n第二行"));
    dialog.setCurrentPage(2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (QWidget* page : { static_cast<QWidget*>(dialog.findChild<LuUpdateDetailWidget*>()),
             static_cast<QWidget*>(dialog.downloadPage()) }) {
        auto* list = page->findChild<LuTextListWidget*>();
        QVERIFY(list);
        QCOMPARE(list->textList(), QStringList({ "第一行", "", "第二行" }));
    }
    // Before its first painting the list is 165 design pixels high; afterwards two lines need 39 x 2 + 14.
    auto* list = dialog.downloadPage()->textList();
    QTRY_COMPARE(list->baseSize(), QSize(445, 92));
    // The page applies the new design height at its next painting.
    dialog.downloadPage()->update();
    QTRY_COMPARE(list->size(), QSize(445, 92));
}

void TestUpdateDialog::englishTexts()
{
    LuUpdateDialog dialog;
    dialog.setEnglishTexts();
    QCOMPARE(dialog.findChild<LuChartletButton*>(QStringLiteral("立即更新"))->caption(), QStringLiteral("Update now"));
    QCOMPARE(dialog.findChild<LuChartletButton*>(QStringLiteral("稍后再试"))->caption(), QStringLiteral("Later"));
}

void TestUpdateDialog::dragging()
{
    LuUpdateDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(300, 200);
    QTRY_COMPARE(dialog.pos(), QPoint(300, 200));

    // The dialog follows the global cursor; the move events are sent directly, since the window system
    // reports no movement of a button that a test pressed.
    const QPoint grab(270, 120);
    const QPoint moved = grab + QPoint(40, 30);
    auto moveTo = [&](Qt::MouseButtons buttons) {
        QCursor::setPos(dialog.mapToGlobal(moved));
        QMouseEvent move(QEvent::MouseMove, moved, dialog.mapToGlobal(moved), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
    };

    // A right-button press starts no drag.
    QTest::mousePress(&dialog, Qt::RightButton, Qt::NoModifier, grab);
    moveTo(Qt::RightButton);
    QTest::mouseRelease(&dialog, Qt::RightButton, Qt::NoModifier, moved);
    QCOMPARE(dialog.pos(), QPoint(300, 200));

    // A left-button drag moves the dialog by the cursor's movement.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, grab);
    moveTo(Qt::LeftButton);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, moved);
    QTRY_COMPARE(dialog.pos(), QPoint(340, 230));
}

void TestUpdateDialog::screenshots()
{
    LuUpdateDialog dialog;
    dialog.setVersionData(sampleVersion(false));
    dialog.downloadPage()->setProgress(37);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QList<QPair<int, QString>> pages { { 0, QStringLiteral("update-detail.png") },
        { 2, QStringLiteral("update-download.png") }, { 1, QStringLiteral("update-abandon.png") } };
    for (const auto& page : pages) {
        dialog.setCurrentPage(page.first);
        // Two paintings: the notes list sets its height on the first, the page applies it on the second.
        dialog.grab();
        const QImage image = dialog.grab().toImage();
        QCOMPARE(image.size(), QSize(550, 551));
        // The body is painted in rgb(245,251,255) below y 107; the window above it stays transparent.
        QCOMPARE(image.pixelColor(5, 300), QColor(245, 251, 255));
        QCOMPARE(image.pixelColor(5, 50).alpha(), 0);
        QVERIFY(image.save(screenshotPath(page.second)));
    }
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
