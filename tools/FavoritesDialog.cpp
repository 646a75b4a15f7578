#include "tools/FavoritesDialog.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "tools/Favorites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace brevlan;

namespace {

const QString Section = QStringLiteral("IrcFavorite");
const QString AutoJoinKey = QStringLiteral("AutoJoin");

} // namespace

FavoritesDialog::FavoritesDialog(const DataFolder& folder, ChatHost* host, QWidget* mainWindow)
    : QDialog(mainWindow), m_folder(folder), m_host(host), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("IrcFavoriteForm"));
    setWindowTitle(QStringLiteral("Упорядочить избранное"));

    auto* outer = new QVBoxLayout(this);
    IrcFavorite_GroupBox = new QGroupBox(QStringLiteral("Управление каналами"), this);
    IrcFavorite_GroupBox->setObjectName(QStringLiteral("IrcFavorite_GroupBox"));
    outer->addWidget(IrcFavorite_GroupBox);
    auto* column = new QVBoxLayout(IrcFavorite_GroupBox);

    IrcFavorite_Add_Edit = new QLineEdit(IrcFavorite_GroupBox);
    IrcFavorite_Add_Edit->setObjectName(QStringLiteral("IrcFavorite_Add_Edit"));
    IrcFavorite_Add_Button = new QPushButton(QStringLiteral("Добавить"), IrcFavorite_GroupBox);
    IrcFavorite_Add_Button->setObjectName(QStringLiteral("IrcFavorite_Add_Button"));
    IrcFavorite_Add_Button->setAutoDefault(false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(IrcFavorite_Add_Edit, 1);
    addRow->addWidget(IrcFavorite_Add_Button);
    column->addLayout(addRow);

    IrcFavorite_ListBox = new QListWidget(IrcFavorite_GroupBox);
    IrcFavorite_ListBox->setObjectName(QStringLiteral("IrcFavorite_ListBox"));
    column->addWidget(IrcFavorite_ListBox, 1);

    IrcFavorite_CheckBox =
        new QCheckBox(QStringLiteral("Автозаход при подключении"), IrcFavorite_GroupBox);
    IrcFavorite_CheckBox->setObjectName(QStringLiteral("IrcFavorite_CheckBox"));
    IrcFavorite_CheckBox->setChecked(true);
    column->addWidget(IrcFavorite_CheckBox);

    IrcFavorite_Del_Button = new QPushButton(QStringLiteral("Удалить"), IrcFavorite_GroupBox);
    IrcFavorite_Del_Button->setObjectName(QStringLiteral("IrcFavorite_Del_Button"));
    IrcFavorite_Del_Button->setAutoDefault(false);
    column->addWidget(IrcFavorite_Del_Button);

    connect(IrcFavorite_Add_Button, &QPushButton::clicked, this,
            &FavoritesDialog::IrcFavorite_Add_ButtonClick);
    connect(IrcFavorite_Add_Edit, &QLineEdit::returnPressed, this,
            &FavoritesDialog::IrcFavorite_Add_ButtonClick);
    connect(IrcFavorite_Del_Button, &QPushButton::clicked, this,
            &FavoritesDialog::IrcFavorite_Del_ButtonClick);

    const IniFile ini(m_folder.configIni());
    IrcFavorite_CheckBox->setChecked(
        ini.readBool(Section, AutoJoinKey, IrcFavorite_CheckBox->isChecked()));
}

FavoritesDialog::~FavoritesDialog() {
    IniFile ini(m_folder.configIni());
    ini.writeBool(Section, AutoJoinKey, IrcFavorite_CheckBox->isChecked());
    ini.save();
}

QString FavoritesDialog::server() const {
    if (!m_mainWindow)
        return {};
    const auto* box =
        m_mainWindow->findChild<QComboBox*>(QStringLiteral("Irc_Server_Address_ComboBox"));
    return box ? box->currentText() : QString();
}

void FavoritesDialog::autoJoin(int pageCount) {
    if (m_host)
        brevlan::autoJoin(*m_host, m_folder, server(), IrcFavorite_CheckBox->isChecked(),
                          pageCount);
}

void FavoritesDialog::reloadList() {
    IrcFavorite_Add_Edit->clear();
    IrcFavorite_ListBox->clear();
    IrcFavorite_ListBox->addItems(sortedFavorites(loadFavorites(m_folder, server())));
}

QStringList FavoritesDialog::listLines() const {
    QStringList lines;
    for (int i = 0; i < IrcFavorite_ListBox->count(); ++i)
        lines.append(IrcFavorite_ListBox->item(i)->text());
    return lines;
}

// Writes the list to the server's file; a failure is reported in a message box.
void FavoritesDialog::saveList() {
    if (!saveFavorites(m_folder, server(), sortedFavorites(listLines())))
        showFavoritesWriteError(this, m_folder, server());
}

// "Добавить": a channel name not yet listed (ignoring case) joins the list and
// the file; anything else is dropped without a message.
void FavoritesDialog::IrcFavorite_Add_ButtonClick() {
    const QString text = IrcFavorite_Add_Edit->text();
    if (text.isEmpty())
        return;
    if (text.startsWith(u'#')) {
        const QStringList lines = listLines();
        const bool listed = std::any_of(lines.begin(), lines.end(),
                                        [&](const QString& line) { return sameText(line, text); });
        if (!listed) {
            IrcFavorite_ListBox->addItem(text);
            saveList();
        }
    }
    reloadList();
}

// "Удалить": removes the selected entry from the list and the file.
void FavoritesDialog::IrcFavorite_Del_ButtonClick() {
    QListWidgetItem* item = IrcFavorite_ListBox->currentItem();
    if (!item || !item->isSelected())
        return;
    delete item;
    saveList();
    reloadList();
}

void FavoritesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    reloadList();
    IrcFavorite_ListBox->setFocus();
    adjustSize();
    if (m_mainWindow)
        move(m_mainWindow->frameGeometry().center() - rect().center());
}
