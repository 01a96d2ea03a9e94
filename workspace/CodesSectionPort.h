#pragma once
// The codebook side of the code operations over the raw lines of section [CODES] of a project
// settings file (a category line, then its code lines "\name<TAB>description<TAB>stamp<TAB>
// third<TAB>colour<TAB>T|F"). The main window uses it until the code tree is wired to
// CodebookPort; the lines are read when the port is made and written by its save.

#include "workspace/CodeOperations.h"

#include <QTime>

namespace corvanel
{

CodebookPort CodesSectionPort(const QString &lpjPath);

// The creation stamp of a new code: "0-" then the hour, minute and second without leading zeros.
QString CodeCreationStamp(const QTime &time);

} // namespace corvanel
