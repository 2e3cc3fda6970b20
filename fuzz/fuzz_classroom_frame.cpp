// A received classroom frame: cut into pieces, each decoded against the running login data.
#include <cstddef>
#include <cstdint>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "connection/luwebsocketframesplitter.h"
#include "fuzzsupport.h"
#include "model/lujsoncodec.h"
#include "model/luwebsocketlogindata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (silenceQtMessages(), true);
    Q_UNUSED(silenced)

    const QString frame = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QStringList pieces = LuWebSocketFrameSplitter::split(frame);
    // The splitter only cuts: nothing is lost, added or reordered.
    FUZZ_CHECK(!pieces.isEmpty());
    FUZZ_CHECK(pieces.join(QString()) == frame);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size())
            FUZZ_CHECK(pieces.at(i).endsWith(QLatin1Char('}')) && pieces.at(i + 1).startsWith(QLatin1Char('{')));
    }

    // Decoding is the same for every piece: the first ones are enough, and a frame of thousands of
    // tiny objects would otherwise slow the whole run down.
    LuWebSocketLoginData login;
    for (const QString& piece : pieces.mid(0, 32)) {
        int msgTag = -12345;
        QVariant payload;
        const int result = LuJsonCodec::parseWebSocketMessage(piece, &msgTag, &payload, &login);
        // An error leaves the outputs alone.
        if (result != 0)
            FUZZ_CHECK(msgTag == -12345 && !payload.isValid());
    }
    return 0;
}
