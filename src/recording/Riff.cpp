// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/Riff.h"

namespace riff {

// Finds an id by comparing its four bytes, case included, down the table until one matches.
int infoIndex(QByteArrayView id) {
    if (id.size() != 4)
        return -1;
    for (int i = 0; i < static_cast<int>(kInfoIds.size()); ++i) {
        if (id == QByteArrayView(kInfoIds[i], 4))
            return i;
    }
    return -1;
}

}  // namespace riff
