/*
 * Wraps DisplayText and StoredText so windows exchange Qt strings with stored bytes.
 */
#include "displaytext.h"

#include "textcodec.h"

QString DisplayString(const std::string& stored) { return QString::fromUtf8(DisplayText(stored)); }

std::string StoredBytes(const QString& typed) { return StoredText(typed.toUtf8().toStdString()); }
