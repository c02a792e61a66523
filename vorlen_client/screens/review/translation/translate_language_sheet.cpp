/*
 * Shows a search field over a list of languages, and opens that sheet as a coroutine that waits
 * for the answer. An edit of the search text rebuilds the list. Items carry their language code,
 * so a click, an activated item and Return in the search field can all end in choose(), which
 * stores the code and accepts the sheet. The coroutine then hands the stored code to its caller.
 */
#include "vorlen_client/screens/review/translation/translate_language_sheet.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/translation/vorlen_locale.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QAction>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int codeRole = Qt::UserRole;

} // namespace

TranslateLanguageSheet::TranslateLanguageSheet(const QString& sourceLanguage, QWidget* parent)
    : BottomSheet(parent, heightShare), m_title(new QLabel), m_search(new QLineEdit), m_list(new QListWidget)
{
    setObjectName(QStringLiteral("translateLanguageSheet"));
    setThemeRole(m_title, "dialogTitle");
    m_search->setObjectName(QStringLiteral("languageSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(makeMaterialIcon(QStringLiteral("search"), 18, QColor(128, 128, 128)),
                        QLineEdit::LeadingPosition);
    m_list->setObjectName(QStringLiteral("languageList"));
    m_list->setUniformItemSizes(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, &TranslateLanguageSheet::refilter);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Return takes the first match. With no match the list is empty and there is no item to
        // read a code from, so the key does nothing.
        if (m_list->count() > 0)
            choose(m_list->item(0)->data(codeRole).toString());
    });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(item->data(codeRole).toString()); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(item->data(codeRole).toString()); });
    // sourceLanguage is captured by value: the callback can run long after the constructor's
    // argument is gone.
    relabelOnLanguageChange(this, [this, sourceLanguage] {
        m_title->setText(l10n().translateToFrom(vorlenLocaleLabel(sourceLanguage)));
        m_search->setPlaceholderText(l10n().searchLanguage());
        m_search->setAccessibleName(l10n().searchLanguage());
    });
    // textChanged has not fired yet, so the first fill is done by hand; the empty search text
    // lists all languages.
    refilter();
    m_search->setFocus();
}

void TranslateLanguageSheet::refilter()
{
    m_list->clear();
    for (const VorlenLocale& locale : filterVorlenLocales(m_search->text())) {
        // The row shows the code in upper case ("German" over "DE"), so the code as the table has
        // it is kept in codeRole.
        auto* item = new QListWidgetItem(locale.name + QLatin1Char('\n') + locale.code.toUpper(), m_list);
        item->setData(codeRole, locale.code);
        item->setData(Qt::AccessibleTextRole, locale.name);
    }
}

void TranslateLanguageSheet::choose(const QString& code)
{
    // The code has to be stored before accept(), since finishing the sheet is what leads the
    // waiting coroutine to read choice().
    m_choice = code;
    accept();
}

QCoro::Task<std::optional<QString>> showTranslateLanguageSheet(QWidget* parent, QString sourceLanguage)
{
    auto* sheet = new TranslateLanguageSheet(sourceLanguage, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet deletes itself on closing, so the answer is taken through the callback and not
    // from the pointer after the wait.
    std::optional<QString> chosen = co_await openForAnswer<QString>(
        sheet, [](const TranslateLanguageSheet& done) { return done.choice(); });
    co_return chosen;
}

} // namespace vorlen
