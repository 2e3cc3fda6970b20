/*
 * An address carrying either in-house scheme, even inside its query, is refused.
 */
#include "web/luurltranslate.h"

#include <QString>

bool LuUrlTranslate::translate(const QString& url)
{
    return !url.contains(QLatin1String("schedule://")) && !url.contains(QLatin1String("classroom://"));
}
