#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace vorlen {

class SummaryListRow;

// Shows one row per text, in place: existing rows take the new texts, missing ones come from
// makeRow (which also puts them into their layout), rows left over are hidden.
void showRowTexts(QList<SummaryListRow*>& rows, const QStringList& texts,
                  const std::function<SummaryListRow*(int index)>& makeRow);

} // namespace vorlen
