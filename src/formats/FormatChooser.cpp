// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/FormatChooser.h"

#include "platform/AppError.h"

// Shows the format dialog up to twice and returns as soon as the user accepts or cancels.
std::optional<WaveFormat> ChooseFormat(FormatChooser &chooser, QWidget *owner,
                                       const CodecManager &codecs, const WaveFormat &initial,
                                       const QString &title) {
    int result = FormatChoiceResult::Accepted;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each showing gets a fresh copy, so nothing written by a failed one carries over.
        WaveFormat chosen = initial;
        result = chooser.choose(owner, codecs, initial, title, chosen);
        if (result == FormatChoiceResult::Accepted)
            return chosen;
        if (result == FormatChoiceResult::Cancelled)
            return std::nullopt;
    }
    // Reports the second failure's code; NotPossible twice ends in "error 512".
    throw AppError(QStringLiteral("acmFormatChoose failed with error ") + QString::number(result));
}
