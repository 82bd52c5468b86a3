#pragma once
// File and folder names in the order the browsers show them: letters without
// regard to case, runs of digits by their value ("pic2" before "pic10"), the
// same whatever the locale.

#include <QString>
#include <QStringList>

// Negative, zero or positive as a sorts before, with or after b.
int CompareNamesForDisplay(const QString& a, const QString& b);
void SortNamesForDisplay(QStringList* names);
