/*
 * Grows a list of rows to fit the texts and hides the surplus without deleting it, so five rows
 * given three texts keep two hidden for later use.
 */
#include "vorlen_client/screens/review/summary/summary_rows.h"

#include "vorlen_client/screens/review/summary/summary_list_row.h"

namespace vorlen {

void showRowTexts(QList<SummaryListRow*>& rows, const QStringList& texts,
                  const std::function<SummaryListRow*(int index)>& makeRow)
{
    while (rows.size() < texts.size())
        rows.append(makeRow(int(rows.size())));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < texts.size())
            rows[i]->setText(texts[i]);
        rows[i]->setVisible(i < texts.size());
    }
}

} // namespace vorlen
