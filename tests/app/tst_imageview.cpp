#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "service/lunetworkpicturemanager.h"
#include "widgets/luimageview.h"

namespace {
QStringList s_debugMessages;

void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg) {
        s_debugMessages << text;
    }
}

// A hidden widget gets its resize events only when shown; these views are shown off the screen.
void showOffscreen(QWidget& widget)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
}

QColor centreColor(const QLabel& label)
{
    const QPixmap pixmap = label.pixmap(Qt::ReturnByValue);
    if (pixmap.isNull()) {
        return QColor();
    }
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
} // namespace

// Each picture is a plain colour, so the colour in the label's centre tells which one is shown.
class TestImageView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void localAndResourcePicturesLoad_data();
    void localAndResourcePicturesLoad();
    void failedPathIsKeptAndResizeShowsDefault();
    void failedPathOnNewViewFallsBackToDefault();
    void defaultShownOnlyWhileNoPictureIs();
    void netUrlMissShowsDefault();
    void emptyNetUrl();
    void finishedDownloadOfOwnUrlIsShown();
    void otherDownloadsAreIgnored();
    void cacheHandsPictureToItsViewsOnly();
    void builtInPictureIsSharedAtEachSize();
    void headPictureIsCutNotStretched_data();
    void headPictureIsCutNotStretched();

private:
    QString writePicture(const QString& name, const QColor& color);

    QTemporaryDir m_dir;
    QString m_red;
    QString m_green;
    QString m_blue;
};

void TestImageView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_red = writePicture(QStringLiteral("red.png"), Qt::red);
    m_green = writePicture(QStringLiteral("green.png"), Qt::green);
    m_blue = writePicture(QStringLiteral("blue.png"), Qt::blue);
}

QString TestImageView::writePicture(const QString& name, const QColor& color)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = m_dir.filePath(name);
    image.save(path);
    return path;
}

void TestImageView::localAndResourcePicturesLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("local file") << QString();
    QTest::newRow("resource") << QStringLiteral(":/images/common/wait.png");
}

void TestImageView::localAndResourcePicturesLoad()
{
    QFETCH(QString, path);
    if (path.isEmpty()) {
        path = m_red;
    }
    LuImageView view;
    showOffscreen(view);
    view.resize(64, 48);
    QCOMPARE(view.alignment(), Qt::AlignCenter);
    QVERIFY(view.setImagePath(path));
    QCOMPARE(view.imagePath(), path);
    QCOMPARE(view.pixmap(Qt::ReturnByValue).size(), QSize(64, 48));
    // The same path again is already shown and counts as loaded.
    QVERIFY(view.setImagePath(path));
    // A resize stretches the picture to the new size.
    view.resize(30, 90);
    QCOMPARE(view.pixmap(Qt::ReturnByValue).size(), QSize(30, 90));
}

void TestImageView::failedPathIsKeptAndResizeShowsDefault()
{
    LuImageView view;
    showOffscreen(view);
    view.resize(40, 40);
    view.setDefaultImage(m_blue, 10, 10);
    QVERIFY(view.setImagePath(m_red));

    // The label keeps its picture, but the new path is the current one.
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    QVERIFY(!view.setImagePath(missing));
    QCOMPARE(view.imagePath(), missing);
    QCOMPARE(centreColor(view), QColor(Qt::red));

    // A later resize finds the current path unloadable and shows the default picture.
    view.resize(50, 50);
    QCOMPARE(centreColor(view), QColor(Qt::blue));
    QCOMPARE(view.pixmap(Qt::ReturnByValue).size(), QSize(10, 10));

    // The same path again is the current one: nothing is reloaded, and it counts as shown.
    QVERIFY(view.setImagePath(missing));
    QCOMPARE(centreColor(view), QColor(Qt::blue));
}

void TestImageView::failedPathOnNewViewFallsBackToDefault()
{
    LuImageView view;
    showOffscreen(view);
    view.resize(40, 40);
    const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
    QVERIFY(!view.setImagePath(missing));
    QCOMPARE(view.imagePath(), missing);
    view.setDefaultImage(m_blue, 12, 8);
    view.resize(60, 60);
    QCOMPARE(centreColor(view), QColor(Qt::blue));
    QCOMPARE(view.pixmap(Qt::ReturnByValue).size(), QSize(12, 8));
}

void TestImageView::defaultShownOnlyWhileNoPictureIs()
{
    LuImageView view;
    view.resize(40, 40);
    view.setDefaultImage(m_blue, 16, 24);
    QCOMPARE(centreColor(view), QColor(Qt::blue));
    QCOMPARE(view.pixmap(Qt::ReturnByValue).size(), QSize(16, 24));

    QVERIFY(view.setImagePath(m_red));
    // With a local picture shown, a new default is only stored...
    view.setDefaultImage(m_green, 16, 24);
    QCOMPARE(centreColor(view), QColor(Qt::red));
    // ...and appears once a URL that the cache does not hold yet is asked for.
    view.setNetUrl(QStringLiteral("https://pictures.invalid/a.png"));
    QCOMPARE(centreColor(view), QColor(Qt::green));
    QVERIFY(view.imagePath().isEmpty());

    // A default picture that does not load leaves the label as it is.
    LuImageView other;
    other.setDefaultImage(m_dir.filePath(QStringLiteral("missing.png")), 10, 10);
    QVERIFY(other.pixmap(Qt::ReturnByValue).isNull());
}

void TestImageView::netUrlMissShowsDefault()
{
    LuImageView view;
    view.resize(40, 40);
    view.setDefaultImage(m_blue, 20, 20);
    QVERIFY(view.setImagePath(m_red));

    const QString url = QStringLiteral("https://pictures.invalid/head.png");
    view.setNetUrl(url);
    QCOMPARE(view.netUrl(), url);
    QVERIFY(view.imagePath().isEmpty());
    QCOMPARE(centreColor(view), QColor(Qt::blue));

    // The current URL again changes nothing, even after a local picture was set in between.
    QVERIFY(view.setImagePath(m_green));
    view.setNetUrl(url);
    QCOMPARE(view.imagePath(), m_green);
    QCOMPARE(centreColor(view), QColor(Qt::green));
}

void TestImageView::emptyNetUrl()
{
    // On a new view the empty URL is already the current one.
    LuImageView fresh;
    fresh.setDefaultImage(QString(), 0, 0);
    fresh.setNetUrl(QString());
    QVERIFY(fresh.netUrl().isEmpty());
    QVERIFY(fresh.pixmap(Qt::ReturnByValue).isNull());

    // Without a default the old picture stays on the label, but its path is cleared.
    LuImageView withoutDefault;
    withoutDefault.resize(30, 30);
    withoutDefault.setNetUrl(QStringLiteral("https://pictures.invalid/1.png"));
    QVERIFY(withoutDefault.setImagePath(m_red));
    withoutDefault.setNetUrl(QString());
    QVERIFY(withoutDefault.imagePath().isEmpty());
    QCOMPARE(centreColor(withoutDefault), QColor(Qt::red));

    // With a default, the default comes back.
    LuImageView withDefault;
    withDefault.resize(30, 30);
    withDefault.setDefaultImage(m_blue, 30, 30);
    withDefault.setNetUrl(QStringLiteral("https://pictures.invalid/1.png"));
    QVERIFY(withDefault.setImagePath(m_red));
    withDefault.setNetUrl(QString());
    QVERIFY(withDefault.imagePath().isEmpty());
    QCOMPARE(centreColor(withDefault), QColor(Qt::blue));
}

void TestImageView::finishedDownloadOfOwnUrlIsShown()
{
    LuImageView view;
    view.resize(40, 40);
    view.setDefaultImage(m_blue, 40, 40);
    const QString url = QStringLiteral("https://pictures.invalid/portrait.png");
    view.setNetUrl(url);
    QSignalSpy shown(&view, &LuImageView::netPictureDownLoadFinished);

    s_debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    view.netWorkPictureDownLoadFinished(url, m_green);
    qInstallMessageHandler(previous);

    QCOMPARE(view.imagePath(), m_green);
    QCOMPARE(centreColor(view), QColor(Qt::green));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), url);
    QCOMPARE(shown.at(0).at(1).toString(), m_green);
    QCOMPARE(s_debugMessages.size(), 1);
    QCOMPARE(s_debugMessages.first(),
        QStringLiteral("LuImageView::netWorkPictureDownLoadFinished: netUrl: \"%1\"  filePath: \"%2\"")
            .arg(url, m_green));
}

void TestImageView::otherDownloadsAreIgnored()
{
    LuImageView view;
    view.resize(40, 40);
    QSignalSpy shown(&view, &LuImageView::netPictureDownLoadFinished);

    // No URL asked for yet.
    view.netWorkPictureDownLoadFinished(QString(), m_red);
    view.netWorkPictureDownLoadFinished(QStringLiteral("https://pictures.invalid/x.png"), m_red);
    QVERIFY(view.imagePath().isEmpty());

    view.setNetUrl(QStringLiteral("https://pictures.invalid/mine.png"));
    view.netWorkPictureDownLoadFinished(QStringLiteral("https://pictures.invalid/theirs.png"), m_red);
    QVERIFY(view.imagePath().isEmpty());
    QVERIFY(view.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(shown.count(), 0);
}

void TestImageView::cacheHandsPictureToItsViewsOnly()
{
    // Each view hears of its own URL alone: of the views it has left, of views that are gone, and of
    // views that leave it while the picture is being handed out, none is touched.
    LuNetWorkPictureManager* cache = LuNetWorkPictureManager::instance();
    const QString wanted = QStringLiteral("https://pictures.invalid/wanted.png");
    const QString other = QStringLiteral("https://pictures.invalid/other.png");
    LuImageView first;
    LuImageView second;
    LuImageView leaving;
    LuImageView moved;
    LuImageView elsewhere;
    auto* gone = new LuImageView;
    for (LuImageView* view : { &first, &second, &leaving, &moved, &elsewhere, gone }) {
        view->resize(20, 20);
        view->setNetUrl(wanted);
    }
    moved.setNetUrl(other);
    elsewhere.setNetUrl(other);
    delete gone;
    // The first view to get the picture sends the third one elsewhere before its turn comes.
    connect(
        &first, &LuImageView::netPictureDownLoadFinished, &leaving, [&leaving, &other] { leaving.setNetUrl(other); });
    QSignalSpy firstShown(&first, &LuImageView::netPictureDownLoadFinished);
    QSignalSpy secondShown(&second, &LuImageView::netPictureDownLoadFinished);
    QSignalSpy leavingShown(&leaving, &LuImageView::netPictureDownLoadFinished);
    QSignalSpy movedShown(&moved, &LuImageView::netPictureDownLoadFinished);
    QSignalSpy announced(cache, &LuNetWorkPictureManager::netWorkPictureDownLoadFinishedSignal);

    cache->netWorkPictureDownLoadFinishedSlot(wanted, m_red);
    QCOMPARE(firstShown.count(), 1);
    QCOMPARE(secondShown.count(), 1);
    QCOMPARE(centreColor(second), QColor(Qt::red));
    QCOMPARE(leavingShown.count(), 0);
    QVERIFY(leaving.imagePath().isEmpty());
    QCOMPARE(movedShown.count(), 0);
    QVERIFY(moved.imagePath().isEmpty());
    // Every other listener of the cache still hears of every picture.
    QCOMPARE(announced.count(), 1);

    // A view that came back to a URL hears of it again; the picture is now in the cache.
    moved.setNetUrl(wanted);
    QCOMPARE(moved.imagePath(), m_red);
    cache->netWorkPictureDownLoadFinishedSlot(other, m_green);
    QCOMPARE(centreColor(elsewhere), QColor(Qt::green));
    QCOMPARE(centreColor(leaving), QColor(Qt::green));
    QCOMPARE(moved.imagePath(), m_red);
    QCOMPARE(firstShown.count(), 1);
}

void TestImageView::builtInPictureIsSharedAtEachSize()
{
    // Views that show one built-in picture at different sizes each get it at their own size.
    const QString resource = QStringLiteral(":/images/common/wait.png");
    LuImageView small;
    small.setDefaultImage(resource, 10, 12);
    LuImageView large;
    large.setDefaultImage(resource, 30, 20);
    LuImageView smallAgain;
    smallAgain.setDefaultImage(resource, 10, 12);
    QCOMPARE(small.pixmap(Qt::ReturnByValue).size(), QSize(10, 12));
    QCOMPARE(large.pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
    QCOMPARE(smallAgain.pixmap(Qt::ReturnByValue).toImage(), small.pixmap(Qt::ReturnByValue).toImage());

    LuImageView shown;
    showOffscreen(shown);
    shown.resize(12, 10);
    QVERIFY(shown.setImagePath(resource));
    QCOMPARE(shown.pixmap(Qt::ReturnByValue).size(), QSize(12, 10));
    shown.resize(30, 20);
    QCOMPARE(shown.pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
}

void TestImageView::headPictureIsCutNotStretched_data()
{
    // Pictures of three bands (red, green, blue) shown in a square: a cut keeps the middle band
    // only, at its own proportions; a stretch squeezes all three in.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("crop");
    QTest::newRow("wide picture, cut") << QSize(300, 100) << true;
    QTest::newRow("tall picture, cut") << QSize(100, 300) << true;
    QTest::newRow("wide picture, stretched") << QSize(300, 100) << false;
}

void TestImageView::headPictureIsCutNotStretched()
{
    QFETCH(QSize, picture);
    QFETCH(bool, crop);
    const bool wide = picture.width() > picture.height();
    QImage image(picture, QImage::Format_ARGB32);
    const QColor bands[] = { Qt::red, Qt::green, Qt::blue };
    for (int band = 0; band < 3; ++band) {
        const int length = (wide ? picture.width() : picture.height()) / 3;
        const QRect part = wide ? QRect(band * length, 0, length, picture.height())
                                : QRect(0, band * length, picture.width(), length);
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                image.setPixelColor(x, y, bands[band]);
    }
    const QString path = m_dir.filePath(QStringLiteral("bands-%1x%2.png").arg(picture.width()).arg(picture.height()));
    QVERIFY(image.save(path));

    LuImageView view;
    view.setCropToFill(crop);
    showOffscreen(view);
    view.resize(96, 96);
    QVERIFY(view.setImagePath(path));
    const QImage shown = view.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(96, 96));
    // The first and last rows or columns: green when cut, the outer bands when stretched.
    const QPoint first = wide ? QPoint(1, 48) : QPoint(48, 1);
    const QPoint last = wide ? QPoint(94, 48) : QPoint(48, 94);
    QCOMPARE(shown.pixelColor(first), crop ? QColor(Qt::green) : QColor(Qt::red));
    QCOMPARE(shown.pixelColor(last), crop ? QColor(Qt::green) : QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(48, 48), QColor(Qt::green));
    // A resize cuts again at the new shape: the middle of the wide picture still fills a narrower view.
    view.resize(48, 96);
    const QImage narrow = view.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(narrow.size(), QSize(48, 96));
    if (crop && wide)
        QCOMPARE(narrow.pixelColor(1, 48), QColor(Qt::green));
}

QTEST_MAIN(TestImageView)
#include "tst_imageview.moc"
