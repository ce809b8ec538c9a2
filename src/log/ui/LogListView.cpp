// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ui/LogListView.h"

#include <QItemSelectionModel>

// ---- LogRowsModel ---------------------------------------------------------------------------

int LogRowsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: only the invalid root index has rows, and a row reports no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogRowsModel::data(const QModelIndex &index, int role) const {
    // The text is decoded here on each request, so roles other than display and edit are turned
    // away first.
    if (!index.isValid() || index.row() >= m_lines.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_lines.at(index.row());
}

Qt::ItemFlags LogRowsModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void LogRowsModel::setLines(LogLines lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void LogRowsModel::appendLines(const LogLines &lines) {
    // beginInsertRows needs a last row not before the first, which an empty batch would break.
    if (lines.isEmpty())
        return;
    const int first = int(m_lines.size());
    // The last row is inclusive: two lines added to three are rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    m_lines.append(lines);
    endInsertRows();
}

void LogRowsModel::clear() {
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// ---- LogListItem ----------------------------------------------------------------------------

QString LogListItem::text() const {
    // A row kept past a clear of the list reads as empty, not past the lines.
    return *this && m_row < m_view->count() ? m_view->rows()->lines().at(m_row) : QString();
}

// The null test comes first because a default item has no view to ask.
bool LogListItem::isSelected() const {
    return *this && m_view->selectionModel()->isRowSelected(m_row, QModelIndex());
}

// ---- LogListView ----------------------------------------------------------------------------

LogListView::LogListView(QWidget *parent) : QListView(parent), m_rows(new LogRowsModel(this)) {
    setModel(m_rows);
    // Connected after setModel(), which gives the view a new selection model. When the current row
    // goes away the index is invalid and -1 is emitted.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.row()); });
}

void LogListView::setLines(LogLines lines) {
    // As a list widget clears: the selection and the current row go first, with their signals.
    selectionModel()->clear();
    // The reset alone would make the selection model forget its state without signals, so it must
    // come after the clear above.
    m_rows->setLines(std::move(lines));
}

int LogListView::count() const {
    return m_rows->rowCount();
}

LogListItem LogListView::item(int row) const {
    return row >= 0 && row < count() ? LogListItem(this, row) : LogListItem();
}

// A single text travels as a batch of one, so additions all go through appendLines() and its row
// notifications.
void LogListView::addItem(const QString &text) {
    LogLines line;
    line.append(text);
    m_rows->appendLines(line);
}

void LogListView::addItems(const QStringList &texts) {
    m_rows->appendLines(LogLines::fromStrings(texts));
}

void LogListView::addItems(const LogLines &lines) {
    m_rows->appendLines(lines);
}

void LogListView::clear() {
    setLines(LogLines());
}

int LogListView::currentRow() const {
    // An invalid index has row -1, which is the answer when no row is current.
    return currentIndex().row();
}

void LogListView::setCurrentRow(int row) {
    // A row outside the list, such as the -1 that setCurrentItem() passes for a null item, gives
    // an invalid index and leaves no row current.
    const QModelIndex index = m_rows->index(row);
    switch (selectionMode()) {
    case SingleSelection:
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        break;
    case NoSelection:
        // The row becomes current without being selected.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        break;
    default:
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        break;
    }
}

QList<LogListItem> LogListView::selectedItems() const {
    QList<LogListItem> items;
    // Rows come in the order the selection holds them, which need not be list order.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        items.append(LogListItem(this, index.row()));
    return items;
}

LogListItem LogListView::itemAt(const QPoint &p) const {
    // A point below the last row gives an invalid index, whose row -1 item() turns into a null
    // item.
    return item(indexAt(p).row());
}

QRect LogListView::visualItemRect(const LogListItem &item) const {
    return item ? visualRect(m_rows->index(item.row())) : QRect();
}

void LogListView::scrollToItem(const LogListItem &item, ScrollHint hint) {
    // A null item leaves the scroll position alone.
    if (item)
        scrollTo(m_rows->index(item.row()), hint);
}
