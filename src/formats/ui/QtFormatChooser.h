// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format-choice dialog: the format tags in a list box, the formats of the chosen tag
// with their descriptions below it, OK and Cancel. Modal, owned by the main window.
#include "formats/FormatChooser.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;
class QPushButton;

class TFormatChooserDialog : public QDialog {
    Q_OBJECT
public:
    // `initial` is preselected when the codec manager lists it; otherwise the first format
    // of its tag, or of the first tag.
    TFormatChooserDialog(const CodecManager &codecs, const WaveFormat &initial, const QString &title,
                         QWidget *owner = nullptr);

    QComboBox *TagBox;        // "Format:"
    QListWidget *FormatList;  // "Attributes:", one row per format of the tag
    QPushButton *OkBtn, *CancelBtn;

    // The format of the selected row; nullptr when no row is selected.
    const WaveFormat *SelectedFormat() const;

private:
    void showTag(int index);

    const CodecManager &m_codecs;
    QList<WaveFormat> m_formats;  // of the tag shown
};

class QtFormatChooser final : public FormatChooser {
public:
    int choose(QWidget *owner, const CodecManager &codecs, const WaveFormat &initial, const QString &title,
               WaveFormat &chosen) override;
};
