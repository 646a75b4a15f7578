/*
 * Edits the favourites of one server through a list widget that is only a working copy of that
 * server's file. An edit changes the widget, writes its lines back sorted, and then reloads the
 * widget from the file, so what is shown is what was really stored. The server name handed in
 * beforehand selects the file for loading, saving and joining. The auto-join box lives apart from
 * the favourites: its state is read from the configuration at construction and written back at
 * destruction.
 */
#include "tools/FavoritesDialog.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "tools/Favorites.h"

#include <QCheckBox>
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

FavoritesDialog::FavoritesDialog(const DataFolder& folder, const FavoriteJoining* joining,
                                 QWidget* mainWindow)
    : QDialog(mainWindow), m_folder(folder) {
    // Copies the struct, not what it refers to: the caller's struct may go away, but the
    // connection, joiner and pages behind its references must outlive this window.
    if (joining)
        m_joining.emplace(*joining);
    setObjectName(QStringLiteral("IrcFavoriteForm"));
    setWindowTitle(QStringLiteral("Упорядочить избранное"));

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Управление каналами"), this);
    group->setObjectName(QStringLiteral("IrcFavorite_GroupBox"));
    outer->addWidget(group);
    auto* column = new QVBoxLayout(group);

    m_addEdit = new QLineEdit(group);
    m_addEdit->setObjectName(QStringLiteral("IrcFavorite_Add_Edit"));
    auto* addButton = new QPushButton(QStringLiteral("Добавить"), group);
    addButton->setObjectName(QStringLiteral("IrcFavorite_Add_Button"));
    // QDialog makes its buttons auto-default, so Enter in the edit would also click one of them on
    // top of the returnPressed connection below.
    addButton->setAutoDefault(false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_addEdit, 1);
    addRow->addWidget(addButton);
    column->addLayout(addRow);

    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("IrcFavorite_ListBox"));
    column->addWidget(m_list, 1);

    m_autoJoin = new QCheckBox(QStringLiteral("Автозаход при подключении"), group);
    m_autoJoin->setObjectName(QStringLiteral("IrcFavorite_CheckBox"));
    // This is the default for a missing key: the read at the end of the constructor passes the
    // box's current state as its fallback.
    m_autoJoin->setChecked(true);
    column->addWidget(m_autoJoin);

    auto* delButton = new QPushButton(QStringLiteral("Удалить"), group);
    delButton->setObjectName(QStringLiteral("IrcFavorite_Del_Button"));
    delButton->setAutoDefault(false);
    column->addWidget(delButton);

    connect(addButton, &QPushButton::clicked, this, &FavoritesDialog::addFavorite);
    connect(m_addEdit, &QLineEdit::returnPressed, this, &FavoritesDialog::addFavorite);
    connect(delButton, &QPushButton::clicked, this, &FavoritesDialog::deleteFavorite);

    const IniFile ini(m_folder.configIni());
    m_autoJoin->setChecked(ini.readBool(Section, AutoJoinKey, m_autoJoin->isChecked()));
}

FavoritesDialog::~FavoritesDialog() {
    // The box is a child widget, deleted only by the base class destructor, so it can still be
    // read here.
    IniFile ini(m_folder.configIni());
    ini.writeBool(Section, AutoJoinKey, m_autoJoin->isChecked());
    ini.save();
}

void FavoritesDialog::setServer(const QString& server) {
    m_server = server;
}

void FavoritesDialog::autoJoin(int pageCount) {
    // The qualified name is needed because the member of the same name hides the free function.
    if (m_joining)
        brevlan::autoJoin(*m_joining, m_folder, m_server, m_autoJoin->isChecked(), pageCount);
}

void FavoritesDialog::reloadList() {
    m_addEdit->clear();
    m_list->clear();
    m_list->addItems(sortedFavorites(loadFavorites(m_folder, server())));
}

QStringList FavoritesDialog::listLines() const {
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines.append(m_list->item(i)->text());
    return lines;
}

// Writes the list to the server's file; a failure is reported in a message box.
void FavoritesDialog::saveList() {
    if (!saveFavorites(m_folder, server(), sortedFavorites(listLines())))
        showFavoritesWriteError(this, m_folder, server());
}

// "Добавить": a channel name not yet listed (ignoring case) joins the list and
// the file; anything else is dropped without a message.
void FavoritesDialog::addFavorite() {
    // An empty edit returns before the reload, so the selection in the list survives. Other text
    // reaches the reload, which clears the edit even when nothing was added: with "#Qt" listed,
    // "#qt" is found by the comparison and no file is written.
    const QString text = m_addEdit->text();
    if (text.isEmpty())
        return;
    if (text.startsWith(u'#')) {
        const QStringList lines = listLines();
        const bool listed = std::any_of(lines.begin(), lines.end(),
                                        [&](const QString& line) { return sameText(line, text); });
        if (!listed) {
            m_list->addItem(text);
            saveList();
        }
    }
    reloadList();
}

// "Удалить": removes the selected entry from the list and the file.
void FavoritesDialog::deleteFavorite() {
    QListWidgetItem* item = m_list->currentItem();
    // Qt tracks the current item and the selection separately, so an item can be current without
    // being highlighted; such an item is not deleted.
    if (!item || !item->isSelected())
        return;
    // Deleting a QListWidgetItem also takes it out of its list, so the lines saveList() collects
    // next no longer contain it.
    delete item;
    saveList();
    reloadList();
}

void FavoritesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window system sends spontaneous show events, for example on restoring a minimised
    // window; reloading then would discard half-typed text and the selection.
    if (event->spontaneous())
        return;
    reloadList();
    m_list->setFocus();
    // Must precede the move, which uses the final size. With the parent's centre at (500, 400) and
    // a 300 by 200 window, rect().center() is (149, 99) and the window goes to (351, 301).
    adjustSize();
    if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());
}
