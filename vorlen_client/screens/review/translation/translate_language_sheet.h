#pragma once

#include "vorlen_client/widgets/bottom_sheet.h"

#include <QCoroFwd>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace vorlen {

// Picks the language to translate one phrase into: a searchable list of every language.
class TranslateLanguageSheet : public BottomSheet
{
    Q_OBJECT

public:
    static constexpr double heightShare = 0.7;

    TranslateLanguageSheet(const QString& sourceLanguage, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    // The code of the language chosen, once the sheet closed with a choice.
    const std::optional<QString>& choice() const { return m_choice; }

private:
    void refilter();
    void choose(const QString& code);

    QLabel* m_title;
    QLineEdit* m_search;
    QListWidget* m_list;
    std::optional<QString> m_choice;
};

// The chosen code, or none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> showTranslateLanguageSheet(QWidget* parent, QString sourceLanguage);

} // namespace vorlen
