/*
 * Builds the modal form that asks for a new folder's name and parent and reports the outcome
 * through the answered signal. The constructor fills the parent list from parentOptions, which
 * keeps just the folders that can still take a sub-folder. Return in the name field and the create
 * button both lead to submit, while the cancel button leads to reject. Both of these close the
 * dialog first and then go through answer, whose m_answered flag lets a single outcome out. The
 * destructor covers a dialog that goes away unanswered, so a waiting flow still ends.
 */
#include "vorlen_client/folders/create_folder_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/folder_utils.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace vorlen {

QList<Folder> CreateFolderDialog::parentOptions(const QList<Folder>& folders)
{
    const FolderIndex index = folderById(folders);
    struct Option
    {
        QString sortKey;
        Folder folder;
    };
    QList<Option> options;
    QSet<QString> taken;
    for (const Folder& folder : folders) {
        // A repeated id is listed once, at the place of its first occurrence, and a folder that
        // cannot take a child is dropped here, before a label is built for it.
        if (taken.contains(folder.id) || !canCreateSubfolder(folder.id, index))
            continue;
        taken.insert(folder.id);
        // The index holds the folder that wins a repeated id.
        const Folder& winner = index[folder.id];
        options.append({folderPathLabel(winner, index).toLower(), winner});
    }
    // Stable, so folders whose lower-cased labels are equal, such as "Work" and "work", keep the
    // order they had in the given list.
    std::stable_sort(options.begin(), options.end(),
                     [](const Option& a, const Option& b) { return a.sortKey < b.sortKey; });
    QList<Folder> result;
    result.reserve(options.size());
    for (const Option& option : options)
        result.append(option.folder);
    return result;
}

CreateFolderDialog::CreateFolderDialog(const QList<Folder>& folders,
                                       const std::optional<QString>& initialParentId, QWidget* parent)
    : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("createFolderDialog"));
    setWindowTitle(texts.newFolder());
    setMinimumWidth(380);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto* title = new QLabel(texts.newFolder());
    setThemeRole(title, "dialogTitle");
    column->addWidget(title);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("folderNameField"));
    m_name->setPlaceholderText(texts.folderNameHint());
    m_name->setAccessibleName(texts.folderNameHint());
    column->addWidget(m_name);

    auto* parentLabel = new QLabel(texts.parentFolder());
    setThemeRole(parentLabel, "fieldLabel");
    column->addWidget(parentLabel);
    m_parent = new QComboBox;
    m_parent->setObjectName(QStringLiteral("parentFolderField"));
    parentLabel->setBuddy(m_parent);
    // Added without item data, which is how chosenParentId tells the top level from a real folder.
    m_parent->addItem(texts.topLevel());
    const FolderIndex index = folderById(folders);
    for (const Folder& option : parentOptions(folders)) {
        // Two spaces for each level below the first: depth 1 gives no indent, depth 3 gives four
        // spaces.
        const QString indent = QStringLiteral("  ").repeated(folderDepth(option.id, index) - 1);
        m_parent->addItem(indent + folderPathLabel(option, index), option.id);
    }
    // A parent that is no option (the trash, an unknown id, a folder at the nesting limit) falls
    // back to the top level.
    const int initial = initialParentId ? m_parent->findData(*initialParentId) : -1;
    // findData gives -1 for an id that is not listed, and qMax turns that into row 0, the top
    // level.
    m_parent->setCurrentIndex(qMax(0, initial));
    column->addWidget(m_parent);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"),
                                                    texts.create(), QStringLiteral("createButton"));
    m_cancel = buttons.dismiss;
    m_create = buttons.confirm;
    column->addSpacing(4);
    column->addLayout(buttons.row);

    // Return in the name field submits; the buttons are not default buttons, so an empty name
    // cannot close the dialog through them.
    m_create->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_name, &QLineEdit::returnPressed, this, &CreateFolderDialog::submit);
    connect(m_create, &QPushButton::clicked, this, &CreateFolderDialog::submit);
    connect(m_cancel, &QPushButton::clicked, this, &CreateFolderDialog::reject);
    m_name->setFocus();
}

// Emits directly, with the flag set first, so that anything reached from the receiver finds the
// dialog already answered.
CreateFolderDialog::~CreateFolderDialog()
{
    if (!m_answered) {
        m_answered = true;
        emit answered(std::nullopt);
    }
}

std::optional<QString> CreateFolderDialog::chosenParentId() const
{
    const QVariant data = m_parent->currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toString();
}

// A name of spaces alone counts as empty and leaves the dialog open. The input is copied out of
// the fields before the dialog closes, so answer no longer needs the widgets.
void CreateFolderDialog::submit()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_answered)
        return;
    const CreateFolderInput input{name, chosenParentId()};
    QDialog::accept();
    answer(input);
}

// Escape and closing the window arrive here too, through QDialog's virtual reject.
void CreateFolderDialog::reject()
{
    QDialog::reject();
    answer(std::nullopt);
}

// Emitted last: the receiver may delete this dialog.
void CreateFolderDialog::answer(const std::optional<CreateFolderInput>& input)
{
    if (m_answered)
        return;
    m_answered = true;
    emit answered(input);
}

} // namespace vorlen
