/*
 * Joins folder and file name without checking that the file exists.
 */
#include "media/bmp_entry.h"

#include <QDir>

QString CBmpEntry::Path() const { return QDir(m_strDir).filePath(m_strName); }
