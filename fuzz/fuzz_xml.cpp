// A document of the service through one of the three XML readers.
#include <cstddef>
#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include "fuzzsupport.h"
#include "model/lucompanioninfo.h"
#include "model/luxmlparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (silenceQtMessages(), true);
    Q_UNUSED(silenced)
    if (size == 0)
        return 0;
    // The first byte chooses the reader, the rest is the document: one reader per run.
    const int reader = data[0] % 3;
    QByteArray document(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    if (reader == 0) {
        QBuffer device(&document);
        device.open(QIODevice::ReadOnly);
        LuSubjectInfoList list;
        list.append(LuSubjectInfo());
        // A failure leaves the list as it was; a success numbers the questions on from it.
        if (!LuXmlParser::workXmlDataParse(&device, &list))
            FUZZ_CHECK(list.size() == 1);
        for (int i = 0; i < list.size(); ++i)
            FUZZ_CHECK(i == 0 || list.at(i).number == i + 1);
    } else if (reader == 1) {
        QBuffer device(&document);
        device.open(QIODevice::ReadOnly);
        LuCompanionInfo info;
        LuXmlParser::companionXmlDataParse(&device, &info);
        FUZZ_CHECK(!info.pageProgressBarInfos.contains(0));
    } else {
        QList<float> scores { 1.5f };
        if (!LuXmlParser::scoreXmlDataParse(QString::fromUtf8(document), &scores))
            FUZZ_CHECK(scores.size() == 1);
    }
    return 0;
}
