/*
 * Maps an effect number to a wave file beside the executable and passes both number and path to
 * the shared engine object, which does the playing and stopping.
 */
#include "engine/lusoundeffect.h"

#include <QCoreApplication>

#include "engine/agoraobject.h"

QString LuSoundEffect::fileName(int number)
{
    static const char* const files[] = {
        "sounds/Lu_Answer_Reveal_Sound.wav",
        "sounds/Lu_Bubble_Blast_Sound.wav",
        "sounds/Lu_Bubble_Shrink_Sound.wav",
        "sounds/Lu_Count_Down_Sound.wav",
        "sounds/Lu_Good_Job_Sound.wav",
        "sounds/Lu_Nice_Try_Sound.wav",
        "sounds/Lu_Right_Choice_Sound.wav",
        "sounds/Lu_Wrong_Choice_Sound.wav",
        "sounds/Lu_Diamonds_Sound.wav",
        "sounds/Lu_Speek_Loudly.wav",
        "sounds/Lu_Make_The_Choice.wav",
    };
    // Numbers count from 1 and the array from 0: 1 gives files[0], 11 gives files[10], while 0 and
    // 12 give a null string. The bound follows the array, so appending an entry extends the range.
    if (number < 1 || number > int(sizeof(files) / sizeof(files[0])))
        return QString();
    return QString::fromLatin1(files[number - 1]);
}

void LuSoundEffect::play(int number)
{
    const QString file = fileName(number);
    // Without a file the engine would be handed the bare sounds folder.
    if (file.isEmpty())
        return;
    playFile(number, QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
}

void LuSoundEffect::playFile(int number, const QString& path)
{
    AgoraObject::Instance()->PlaySoundFile(number, path, 0, 1.0, 0.0, 100, false);
}

void LuSoundEffect::stop()
{
    AgoraObject::Instance()->StopSoundFile();
}
