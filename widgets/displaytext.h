#pragma once

#include <QString>

#include <string>

// Text of the car profile file as the windows show it (UTF-8, or Windows-1250 where it is no valid
// UTF-8), and text typed in a window as the file stores it.
QString DisplayString(const std::string& stored);
std::string StoredBytes(const QString& typed);
