/*
 * Saves the default locale in previous before the constructor body replaces it.
 */
#include "scopeddefaultlocale.h"

ScopedDefaultLocale::ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }

ScopedDefaultLocale::~ScopedDefaultLocale() { QLocale::setDefault(previous); }
