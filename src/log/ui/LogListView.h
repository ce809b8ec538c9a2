// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log window's list: a list view over the log's lines held once (LogLines), each row
// decoded only when it is painted or read. It offers the members of a list widget that the
// window and its tests use, with a row standing in for an item. UI thread.
#include "log/LogLines.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>

// The lines as a list model: one row per line, its text as the display role.
class LogRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LogRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const LogLines &lines() const { return m_lines; }
    // Replaces every line (a model reset).
    void setLines(LogLines lines);
    // Appends lines at the end (rows inserted).
    void appendLines(const LogLines &lines);
    void clear();

private:
    LogLines m_lines;
};

class LogListView;

// A row of the log list, as a list widget's item pointer would be used: null when it is no
// row, `row->text()` its text.
class LogListItem {
public:
    LogListItem() = default;
    LogListItem(const LogListView *view, int row) : m_view(view), m_row(row) {}
    explicit operator bool() const { return m_view != nullptr && m_row >= 0; }
    const LogListItem *operator->() const { return this; }
    int row() const { return m_row; }
    QString text() const;
    bool isSelected() const;
    friend bool operator==(const LogListItem &a, const LogListItem &b) {
        return a.m_view == b.m_view && a.m_row == b.m_row;
    }

private:
    const LogListView *m_view = nullptr;
    int m_row = -1;
};

class LogListView : public QListView {
    Q_OBJECT
public:
    explicit LogListView(QWidget *parent = nullptr);

    LogRowsModel *rows() const { return m_rows; }
    // Replaces the rows by `lines`, as clear() followed by addItems() would.
    void setLines(LogLines lines);

    // The members of a list widget, over the rows.
    int count() const;
    LogListItem item(int row) const;  // null outside [0, count())
    int row(const LogListItem &item) const { return item ? item.row() : -1; }
    void addItem(const QString &text);
    void addItems(const QStringList &texts);
    void addItems(const LogLines &lines);
    void clear();
    int currentRow() const;
    void setCurrentRow(int row);
    LogListItem currentItem() const { return item(currentRow()); }
    void setCurrentItem(const LogListItem &item) { setCurrentRow(row(item)); }
    QList<LogListItem> selectedItems() const;
    LogListItem itemAt(const QPoint &p) const;
    QRect visualItemRect(const LogListItem &item) const;
    void scrollToItem(const LogListItem &item, ScrollHint hint = EnsureVisible);

signals:
    void currentRowChanged(int currentRow);

private:
    LogRowsModel *m_rows;
};
