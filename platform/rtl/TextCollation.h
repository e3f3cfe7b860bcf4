#pragma once

#include <QCollator>
#include <QString>

namespace rtl {

// Compares texts as a Brazilian reader expects: letters without case over all of
// Unicode ("josé" equals "JOSÉ"), in Portuguese order ("Álvaro" among the A's). Texts
// equal once case-folded compare equal; any others get one fixed order.
int CompareTextNoCase(const QString& a, const QString& b);

// The collator behind that order (Portuguese, without case), for callers that sort many
// texts through sort keys of case-folded text.
const QCollator& PortugueseCollator();

}  // namespace rtl
