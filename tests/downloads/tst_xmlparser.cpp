/*
 * Feeds small XML texts to the three parse functions of LuXmlParser and compares the filled lists
 * and structures with table rows. Each test comes with a data function, and the rows cover missing
 * elements, values carried over from earlier ones, and broken documents. The lists for questions
 * and scores start with one entry, which shows that parsing appends and that a failure leaves them
 * untouched. Companion data behaves differently: what was read before the error stays.
 */
#include <QBuffer>
#include <QtTest>

#include "model/lucompanioninfo.h"
#include "model/lusubjectinfo.h"
#include "model/luxmlparser.h"

namespace {

// "index=color@second,color@second|index=..." in map order; an invalid colour reads "-".
QString describePages(const QMap<int, QList<LuPageProgressBarInfo>>& pages)
{
    // An empty map yields an empty string, which is what the rows without pages expect.
    QStringList out;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        QStringList points;
        for (const LuPageProgressBarInfo& point : it.value())
            points << (point.color.isValid() ? point.color.name() : QStringLiteral("-")) + QLatin1Char('@')
                    + QString::number(point.second);
        out << QString::number(it.key()) + QLatin1Char('=') + points.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char('|'));
}

QByteArray work(const QByteArray& inner)
{
    return "<work>" + inner + "</work>";
}

} // namespace

// Qt Test pairs each test with the slot of the same name ending in "_data" and runs it once for
// each row.
class TestXmlParser : public QObject {
    Q_OBJECT

private slots:
    void workList_data();
    void workList();
    void companion_data();
    void companion();
    void score_data();
    void score();
};

// The sentences column holds one character for each expected question, "1" for true and "0" for
// false.
void TestXmlParser::workList_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("sentences");

    // The second question has neither image nor sentence and takes over "a.png" and true from the
    // first. The third names both, so it ends the carrying over: "110".
    QTest::newRow("three questions, a missing image carries over")
        << "<works>" + work("<image>a.png</image><question>q1</question><sentence>true</sentence>")
            + work("<question>q2</question>") + work("<image>c.png</image><sentence>false</sentence>") + "</works>"
        << true << QStringList { "a.png", "a.png", "c.png" } << "110";
    // The comparison is exact, so "TRUE" and "1" count as false. Each question has its own element
    // here, and nothing is carried over: "001".
    QTest::newRow("sentence only for the text true") << "<w>" + work("<sentence>TRUE</sentence>")
            + work("<sentence>1</sentence>") + work("<sentence>true</sentence>") + "</w>"
                                                     << true << QStringList { "", "", "" } << "001";
    // The depth of a work element does not matter, nor that of the image inside it.
    QTest::newRow("nested anywhere") << QByteArray("<a><b><work><x><image>n.png</image></x></work></b></a>") << true
                                     << QStringList { "n.png" } << "0";
    // The first question is complete, yet it is not delivered, because the document breaks off
    // after it.
    QTest::newRow("truncated") << "<works>" + work("<image>a.png</image>") + "<work><image>b" << false << QStringList()
                               << "";
    QTest::newRow("mismatched tags") << QByteArray("<works><work><image>a</question></work></works>") << false
                                     << QStringList() << "";
    QTest::newRow("empty document") << QByteArray() << false << QStringList() << "";
}

void TestXmlParser::workList()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QStringList, images);
    QFETCH(QString, sentences);

    // The buffer reads straight from xml, which therefore has to outlive it.
    QBuffer device(&xml);
    QVERIFY(device.open(QIODevice::ReadOnly));
    LuSubjectInfo existing;
    existing.question = QStringLiteral("already there");
    LuSubjectInfoList list { existing };

    QCOMPARE(LuXmlParser::workXmlDataParse(&device, &list), ok);
    // The parser reads from the device but leaves closing it to the caller.
    QVERIFY(device.isOpen());
    // A failed read leaves the list as it was.
    QCOMPARE(list.size(), 1 + images.size());
    QCOMPARE(list.first().question, QStringLiteral("already there"));
    for (int i = 0; i < images.size(); ++i) {
        const LuSubjectInfo& question = list.at(i + 1);
        // Numbers count from 1 through the whole list, and one entry was there before: the first
        // parsed question, i = 0, has number 2.
        QCOMPARE(question.number, i + 2);
        QCOMPARE(question.image, images.at(i));
        QCOMPARE(question.sentence, sentences.at(i) == QLatin1Char('1'));
        // The rows give no score and no recording, so these fields must hold their starting
        // values.
        QCOMPARE(question.score, -1.0f);
        QCOMPARE(question.recordSeconds, 0);
        QVERIFY(question.recordPath.isEmpty());
    }
}

void TestXmlParser::companion_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("h5Url");
    QTest::addColumn<QString>("pages");

    QTest::newRow("addresses lose line feeds and blanks, keep tabs") << QByteArray(
        "<root><h5CoursewareUrl>\n   http://h/a b.html\n</h5CoursewareUrl>"
        "<teachingPlanUrl>x\ty</teachingPlanUrl></root>") << true << "http://h/ab.html"
                                                                     << "";
    // Page 0 is dropped with its step of 9 seconds. On page 2 the second step names no colour and
    // gets #0000ff like the step before it.
    QTest::newRow("two pages, page 0 between them leaves no trace") << QByteArray(
        "<root><pageProgressBarInfos>"
        "<pageProgressBarInfo index=\"1\"><step><color>red</color><second>1</second></step>"
        "<step><color>#00ff00</color><second>2</second></step></pageProgressBarInfo>"
        "<pageProgressBarInfo index=\"0\"><step><color>blue</color><second>9</second></step>"
        "</pageProgressBarInfo>"
        "<pageProgressBarInfo index=\"2\"><step><color>#0000ff</color><second>3</second></step>"
        "<step><second>4</second></step></pageProgressBarInfo>"
        "</pageProgressBarInfos></root>") << true << ""
                                                                    << "1=#ff0000@1,#00ff00@2|2=#0000ff@3,#0000ff@4";
    QTest::newRow("a step without colour repeats the previous colour")
        << QByteArray("<root><pageProgressBarInfo index=\"3\"><step><color>red</color><second>5</second></step>"
                      "<step><second>12</second></step></pageProgressBarInfo></root>")
        << true << ""
        << "3=#ff0000@5,#ff0000@12";
    // The page without an index leaves nothing. Page 4 comes twice and the later one replaces the
    // earlier; its unknown colour is invalid, shown as "-", and the second "x" reads as 0.
    QTest::newRow("missing index, bad colour, repeated page replaces") << QByteArray(
        "<root><pageProgressBarInfo><step><second>1</second></step></pageProgressBarInfo>"
        "<pageProgressBarInfo index=\"4\"><step><second>1</second></step></pageProgressBarInfo>"
        "<pageProgressBarInfo index=\"4\"><step><color>nocolour</color><second>x</second></step>"
        "</pageProgressBarInfo></root>") << true << ""
                                                                       << "4=-@0";
    // The address was complete before the text broke off, so it is kept although the result is
    // false.
    QTest::newRow("truncated") << QByteArray("<root><h5CoursewareUrl>http://h/a</h5CoursewareUrl><pageProgressBarInfo")
                               << false << "http://h/a"
                               << "";
}

void TestXmlParser::companion()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QString, h5Url);
    QFETCH(QString, pages);

    QBuffer device(&xml);
    QVERIFY(device.open(QIODevice::ReadOnly));
    LuCompanionInfo info;
    // Has to be announced before the call; the test also fails if the warning does not come.
    if (!ok)
        QTest::ignoreMessage(QtWarningMsg, "companionXmlDataParse xmlError!");
    QCOMPARE(LuXmlParser::companionXmlDataParse(&device, &info), ok);
    QCOMPARE(info.h5CoursewareUrl, h5Url);
    QCOMPARE(describePages(info.pageProgressBarInfos), pages);
    // One row alone fills this field, so it is checked by the row's name and needs no column.
    if (QByteArray(QTest::currentDataTag()).startsWith("addresses"))
        QCOMPARE(info.teachingPlanUrl, QStringLiteral("x\ty"));
}

void TestXmlParser::score_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("scores");

    // Scores are taken when an element opens, so the chapter's 85.5 comes before the 90 of the
    // word nested in it.
    QTest::newRow("chapter and words in document order")
        << "<r><read_chapter total_score=\"85.5\"><read_word total_score=\"90\"/></read_chapter>"
           "<read_word total_score=\"7\"/></r>"
        << true << "85.5,90,7";
    // A word without the attribute adds no entry and read_sentence is passed over, while "abc"
    // still adds one, as 0.
    QTest::newRow("no attribute, other elements, not a number")
        << "<r><read_word/><read_sentence total_score=\"3\"/><read_word total_score=\"abc\"/></r>" << true << "0";
    // The score of 1 was read before the break but must not reach the list.
    QTest::newRow("broken") << "<r><read_word total_score=\"1\"/><read_word" << false << "";
}

void TestXmlParser::score()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, scores);

    QList<float> list { 42.0f };
    QCOMPARE(LuXmlParser::scoreXmlDataParse(xml, &list), ok);
    QStringList texts;
    for (float value : qAsConst(list))
        texts << QString::number(double(value));
    // The 42 was in the list beforehand. It stays in front of new scores and stands alone when
    // none are expected.
    QCOMPARE(texts.join(QLatin1Char(',')), scores.isEmpty() ? QStringLiteral("42") : "42," + scores);
}

QTEST_GUILESS_MAIN(TestXmlParser)
#include "tst_xmlparser.moc"
