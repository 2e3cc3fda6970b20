/*
 * Pulls homework questions, courseware addresses with progress-bar points, and speech scores out
 * of XML, each in one forward pass of a QXmlStreamReader. The question and companion readers fill
 * a working record at start elements and commit it at the enclosing end element; the score reader
 * needs only attributes. Questions and scores gather in a local list that reaches the caller's
 * list once the document has ended without an error, while companion data goes straight into the
 * caller's record.
 */
#include "model/luxmlparser.h"

#include <QColor>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>
#include <QtDebug>

#include "model/lucompanioninfo.h"

namespace {

// Courseware addresses arrive indented over several lines; only line feeds and blanks are noise.
QString compactAddress(QString text)
{
    // Other white space, such as tabs, stays in the address: "ab/", a line feed, two blanks and
    // "cd" give "ab/cd".
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

bool LuXmlParser::workXmlDataParse(QIODevice* device, LuSubjectInfoList* list)
{
    if (!device || !list)
        return false;

    QXmlStreamReader reader(device);
    LuSubjectInfoList read;
    // One record for the whole document: a question that lacks an element keeps the previous
    // question's value.
    LuSubjectInfo current;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            // readElementText also consumes the matching end tag, so these elements never reach
            // the EndElement branch. A child element inside one of them raises a reader error and
            // fails the whole document.
            if (name == QLatin1String("image"))
                current.image = reader.readElementText();
            else if (name == QLatin1String("audioQuestion"))
                current.audioQuestion = reader.readElementText();
            else if (name == QLatin1String("audioAnswer"))
                current.audioAnswer = reader.readElementText();
            else if (name == QLatin1String("question"))
                current.question = reader.readElementText();
            else if (name == QLatin1String("answer"))
                current.answer = reader.readElementText();
            else if (name == QLatin1String("sentence"))
                current.sentence = reader.readElementText() == QLatin1String("true");
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("work")) {
            // The caller's list does not grow during the loop, so both sizes are needed: with 3
            // entries there and 2 already read, this question gets number 6.
            current.number = list->size() + read.size() + 1;
            read.append(current);
        }
    }
    // Taken before clear(), which resets the reader's error state.
    const bool ok = !reader.hasError();
    reader.clear();
    if (ok)
        list->append(read);
    return ok;
}

bool LuXmlParser::companionXmlDataParse(QIODevice* device, LuCompanionInfo* info)
{
    if (!device || !info)
        return false;

    QXmlStreamReader reader(device);
    QList<LuPageProgressBarInfo> pagePoints;
    // Not reset between steps: a step without "color" or "second" repeats the previous value.
    LuPageProgressBarInfo point;
    // 0 stands for no page; toInt also gives 0 for a missing or non-numeric index, so the points
    // of such an element are dropped too.
    int pageIndex = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            // An element absent from the document leaves its field of info as the caller passed
            // it.
            if (name == QLatin1String("h5CoursewareUrl"))
                info->h5CoursewareUrl = compactAddress(reader.readElementText());
            else if (name == QLatin1String("h5CoursewareNextPageUrl"))
                info->h5CoursewareNextPageUrl = compactAddress(reader.readElementText());
            else if (name == QLatin1String("pptCoursewareUrl"))
                info->pptCoursewareUrl = compactAddress(reader.readElementText());
            else if (name == QLatin1String("teachingPlanUrl"))
                info->teachingPlanUrl = compactAddress(reader.readElementText());
            else if (name == QLatin1String("pageProgressBarInfo"))
                pageIndex = reader.attributes().value(QLatin1String("index")).toInt();
            else if (name == QLatin1String("color"))
                point.color = QColor(reader.readElementText());
            else if (name == QLatin1String("second"))
                point.second = reader.readElementText().toInt();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("step")) {
                pagePoints.append(point);
            } else if (name == QLatin1String("pageProgressBarInfo")) {
                // Page 0 does not exist in the courseware; its points are dropped.
                if (pageIndex != 0)
                    info->pageProgressBarInfos[pageIndex] = pagePoints;
                // Without this reset the next page would start with this page's points.
                pagePoints.clear();
                pageIndex = 0;
            }
        }
    }
    const bool ok = !reader.hasError();
    if (!ok)
        qWarning() << "companionXmlDataParse xmlError!";
    reader.clear();
    return ok;
}

bool LuXmlParser::scoreXmlDataParse(const QString& xml, QList<float>* scores)
{
    if (!scores)
        return false;

    QXmlStreamReader reader(xml);
    QList<float> read;
    while (!reader.atEnd() && !reader.hasError()) {
        // An error makes readNext return Invalid, which lands in this continue; the loop condition
        // then ends the pass.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name != QLatin1String("read_word") && name != QLatin1String("read_chapter"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // An element without the attribute adds nothing, not a 0, so list positions need not match
        // element positions. Text that is no number does add 0.
        if (attributes.hasAttribute(QLatin1String("total_score")))
            read.append(attributes.value(QLatin1String("total_score")).toFloat());
    }
    const bool ok = !reader.hasError();
    reader.clear();
    if (ok)
        scores->append(read);
    return ok;
}
