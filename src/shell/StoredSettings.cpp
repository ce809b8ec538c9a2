// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/StoredSettings.h"

namespace {

// Moves settings between the store and the holders of the table's rows. A load runs loadRow on the
// probed rows first, then on the plain ones; save and restore walk the table once, calling each
// row's own functions.
void loadRow(const SettingsStore &store, const QString &key, const StoredSetting &row) {
    bool probed = true;
    if (row.read == StoredSetting::Read::ProbedWhenKeyExists && !store.openKeyFullAccess(key))
        return;
    // Creating the sub-key also creates the settings key above it, so on a first start the later
    // plain rows find a key to read.
    if (row.read != StoredSetting::Read::Plain)
        probed = store.createKey(key + u'\\' + row.name);
    QString text = GetRegistryData(store, key, row.name);
    // A null fallback lets the empty text through to load; an empty but non-null one replaces it.
    if (text.isEmpty() && !row.fallback.isNull())
        text = row.fallback;
    row.load(text);
    if (!probed && row.read == StoredSetting::Read::ProbedWhenKeyExists)
        row.load(row.fallback);
}

}  // namespace

void LoadStoredSettings(const SettingsStore &store, const QString &keyPath,
                        const StoredSettingsTable &table) {
    for (const StoredSetting &row : table)
        if (row.read != StoredSetting::Read::Plain)
            loadRow(store, keyPath, row);
    for (const StoredSetting &row : table)
        if (row.read == StoredSetting::Read::Plain)
            loadRow(store, keyPath, row);
}

void SaveStoredSettings(const SettingsStore &store, const QString &keyPath,
                        const StoredSettingsTable &table) {
    for (const StoredSetting &row : table)
        SetRegistryData(store, keyPath, row.name, row.save());
}

void RestoreStoredSettings(const StoredSettingsTable &table) {
    for (const StoredSetting &row : table)
        if (row.restore)
            row.restore();
}
