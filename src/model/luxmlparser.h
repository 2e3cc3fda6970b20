#pragma once

#include <QList>

#include "model/lusubjectinfo.h"

class QIODevice;
class QString;
struct LuCompanionInfo;

// Readers of the service's XML documents. Each is one pass over the document; element names match
// case-sensitively at any depth. A document that is not well-formed XML is a failure: the reader
// returns false. The device is opened read-only by the caller and stays open.
namespace LuXmlParser {

// Appends the questions of a homework work list, numbered on from the list's size. On failure the
// list is left as it was.
bool workXmlDataParse(QIODevice* device, LuSubjectInfoList* list);

// Fills info from a companion courseware file. On failure info holds what was read before the
// error.
bool companionXmlDataParse(QIODevice* device, LuCompanionInfo* info);

// Appends every "total_score" of the "read_word" and "read_chapter" elements, in document order.
// On failure the list is left as it was.
bool scoreXmlDataParse(const QString& xml, QList<float>* scores);

} // namespace LuXmlParser
