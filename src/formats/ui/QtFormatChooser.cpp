// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ui/QtFormatChooser.h"

#include "formats/CodecManager.h"
#include "formats/FormatTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user pick a wave format in two steps: a format tag, then one of the formats the codec
// manager lists for it. The constructor fills the tag box and preselects the initial format; after
// that, a tag change runs showTag and selects the first row. showTag fills FormatList and
// m_formats in the same order, so the selected row is also the index SelectedFormat uses.
// QtFormatChooser::choose runs the dialog modally and copies the format out on acceptance.
TFormatChooserDialog::TFormatChooserDialog(const CodecManager &codecs, const WaveFormat &initial,
                                           const QString &title, QWidget *owner)
    : QDialog(owner), m_codecs(codecs) {
    setWindowTitle(title);
    setModal(true);
    TagBox = new QComboBox(this);
    FormatList = new QListWidget(this);
    FormatList->setSelectionMode(QAbstractItemView::SingleSelection);
    FormatList->setMinimumSize(320, 200);
    auto *buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    OkBtn->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Format:"), TagBox);
    form->addRow(QStringLiteral("&Attributes:"), FormatList);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const QList<FormatTagInfo> tags = codecs.formatTags();
    for (const FormatTagInfo &t : tags)
        TagBox->addItem(t.name, int(t.tag));

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FormatList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(FormatList, &QListWidget::currentRowChanged, this,
            [this](int row) { OkBtn->setEnabled(row >= 0); });

    const int tagIndex = std::max(0, TagBox->findData(int(initial.formatTag)));
    TagBox->setCurrentIndex(tagIndex);
    showTag(tagIndex);
    const qsizetype row = m_formats.indexOf(initial);
    if (!m_formats.isEmpty())
        FormatList->setCurrentRow(int(row >= 0 ? row : 0));
    OkBtn->setEnabled(FormatList->currentRow() >= 0);
    connect(TagBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        showTag(index);
        if (!m_formats.isEmpty())
            FormatList->setCurrentRow(0);
    });
}

void TFormatChooserDialog::showTag(int index) {
    FormatList->clear();
    // The tag number comes back from the item data stored with its name. Replacing m_formats ends
    // the life of pointers that SelectedFormat returned earlier.
    m_formats = index >= 0 ? m_codecs.formats(uint16_t(TagBox->itemData(index).toInt())) : QList<WaveFormat>{};
    const QLocale locale;
    for (const WaveFormat &f : m_formats) {
        const FormatDescription d = m_codecs.DescribeFormat(f);
        // A format the codec manager has no details for still gets a row, so rows and m_formats
        // stay in step.
        FormatList->addItem(d.details ? *d.details : FallbackFormatDetails(&f, locale));
    }
}

const WaveFormat *TFormatChooserDialog::SelectedFormat() const {
    const int row = FormatList->currentRow();
    // The pointer leads into m_formats and lasts until the next tag change or the end of the
    // dialog.
    return row >= 0 && row < m_formats.size() ? &m_formats[row] : nullptr;
}

int QtFormatChooser::choose(QWidget *owner, const CodecManager &codecs, const WaveFormat &initial,
                            const QString &title, WaveFormat &chosen) {
    // With no tags there is nothing to offer, so no dialog opens. The caller's `chosen` is written
    // only when the result is Accepted.
    if (codecs.formatTags().isEmpty())
        return FormatChoiceResult::NotPossible;
    TFormatChooserDialog dialog(codecs, initial, title, owner);
    if (dialog.exec() != QDialog::Accepted || !dialog.SelectedFormat())
        return FormatChoiceResult::Cancelled;
    // Copied while the dialog, which owns the format, is still alive.
    chosen = *dialog.SelectedFormat();
    return FormatChoiceResult::Accepted;
}
