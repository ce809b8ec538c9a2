// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored settings as one table: each row names a value of the settings key, how the
// load reads it, what a missing or empty value loads, and how the holder of the setting
// gives and takes its text. Loading, saving and Restore Defaults walk the same table, so a
// setting is described once. Widget-free: the window builds its table over its members, a
// recorder without a window can build one over its own.
//
// Order: the save writes the rows in table order. The load reads the probed rows first, in
// table order, then the others (the described load probes a sub-key of each of its first
// values, then reads the rest without a probe).
#include "shell/SettingsStore.h"

#include <QList>
#include <QString>
#include <functional>

struct StoredSetting {
    enum class Read {
        // Read only when the settings key exists already (a first start keeps the holder's
        // value), after a probe; a failed probe loads the fallback after the value.
        ProbedWhenKeyExists,
        // Read after a probe of a sub-key of its name.
        Probed,
        // Read without a probe.
        Plain,
    };
    QString name;  // the value's name in the settings key
    Read read = Read::Plain;
    QString fallback;               // loaded for a missing or empty value; a null text: loaded as read
    std::function<QString()> save;  // the text to store
    std::function<void(const QString &)> load;  // takes a loaded text (may throw AppError)
    std::function<void()> restore;              // Restore Defaults; empty: left as it is
};

using StoredSettingsTable = QList<StoredSetting>;

// Loads every row from `keyPath` of the store. Errors of reading (a key that cannot be
// read, a damaged file) and of `load` are thrown as AppError and end the load there.
void LoadStoredSettings(const SettingsStore &store, const QString &keyPath, const StoredSettingsTable &table);

// Writes every row's text, in table order, each by itself; the first failure is thrown and
// ends the save there.
void SaveStoredSettings(const SettingsStore &store, const QString &keyPath, const StoredSettingsTable &table);

// Runs the restore of every row that has one, in table order.
void RestoreStoredSettings(const StoredSettingsTable &table);
