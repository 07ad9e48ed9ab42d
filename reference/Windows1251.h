#pragma once

#include <QByteArray>
#include <QString>

// The Bank of Russia writes its daily rates in windows-1251. Qt decodes that
// only where it is built with ICU, which a Windows build is not, so the
// program carries the one table it needs.
QString fromWindows1251(const QByteArray &bytes);
