// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format-choice dialog seam and the choice contract over it. main() wires the Qt dialog
// (formats/ui/FormatChooser.h); tests script the answers. UI thread; the dialog is modal.
#include "platform/WaveFormat.h"

#include <QString>
#include <optional>

class CodecManager;
class QWidget;

// Results of one showing of the dialog.
namespace FormatChoiceResult {
constexpr int Accepted = 0;
constexpr int Cancelled = 515;     // the user closed the dialog without a choice
constexpr int NotPossible = 512;   // nothing to offer
}  // namespace FormatChoiceResult

class FormatChooser {
public:
    virtual ~FormatChooser() = default;
    // Shows the modal dialog owned by `owner`, captioned `title`, listing the format tags of
    // `codecs` and, for the chosen tag, its formats with their descriptions, `initial`
    // preselected. Returns a FormatChoiceResult (or another failure code); on Accepted
    // `chosen` holds the format.
    virtual int choose(QWidget *owner, const CodecManager &codecs, const WaveFormat &initial,
                       const QString &title, WaveFormat &chosen) = 0;
};

// The choice: the chosen format when accepted, nothing when cancelled. A failure other than
// a cancel asks once more; a second one raises AppError
// "acmFormatChoose failed with error <code>".
std::optional<WaveFormat> ChooseFormat(FormatChooser &chooser, QWidget *owner,
                                       const CodecManager &codecs, const WaveFormat &initial,
                                       const QString &title);
