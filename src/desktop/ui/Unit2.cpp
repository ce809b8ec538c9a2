// SPDX-License-Identifier: GPL-3.0-or-later
// Unit2.cpp: the about box (kept under its unit name Unit2).
#include "desktop/ui/Unit2.h"

#include "app/Controls.h"
#include "app/Glyphs.h"
#include "app/Guard.h"
#include "desktop/DesktopSettings.h"
#include "platform/DesktopLauncher.h"
#include "shell/AppSettings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

// Builds the about box once, with every control at a fixed place in a window of fixed size, and
// binds the clicks last, when the controls exist. Clicks on the links hand a web address or a mail
// link to the launcher, which the box uses through a pointer and does not delete. The site is held
// twice, as the label's text and in website, which is what the click opens; ShowSite changes both
// together and is called before the box is shown.
TAboutBox::TAboutBox(Dialogs *dialogs, DesktopLauncher *launcher, QWidget *parent)
    : QWidget(parent, CloseBoxOnlyFlags(true, false)), m_dialogs(dialogs), m_launcher(launcher) {
    setWindowTitle(QStringLiteral("About Sentrel"));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(289, 335);
    const QFont arial = UiFont(QStringLiteral("Arial"), 11);

    // The panel comes before the labels because later siblings are stacked above earlier ones;
    // created last, it would cover them. It ends at y 292, just above the OK button at 300.
    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 273, 284);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(Glyph(GlyphKind::Record).pixmap(32, 32));
    ProgramIcon->setGeometry(20, 20, 32, 32);
    ProductName = new QLabel(QStringLiteral("Sentrel"), this);
    ProductName->setFont(UiFont(QStringLiteral("Arial"), 20, true));
    ProductName->setGeometry(64, 18, 200, 26);
    Version = new QLabel(QStringLiteral("Version ") + AppSettings::ProgramVersion, this);
    Version->setFont(arial);
    Version->setGeometry(64, 46, 200, 15);

    // Captions run from x 20 to 80 and links start at 84, so a caption and a link given the same y
    // form one row.
    auto caption = [&](const QString &text, int y) {
        auto *l = new QLabel(text, this);
        l->setFont(arial);
        l->setGeometry(20, y, 60, 15);
        return l;
    };
    auto link = [&](const QString &text, int y) {
        auto *l = new TClickLabel(text, this);
        // A copy is underlined, so the captions and the terms text that share arial stay plain.
        QFont f = arial;
        f.setUnderline(true);
        l->setFont(f);
        // palette() gives the label's current colours; the changed copy takes effect only when set
        // back.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
        l->setGeometry(84, y, 190, 15);
        return l;
    };
    SiteCaption = caption(QStringLiteral("Web site:"), 76);
    Label4 = link(AppSettings::SiteAddress, 76);
    // Matches the label's first text, so the link opens what it shows even before ShowSite is
    // called.
    website = AppSettings::SiteAddress;
    AuthorCaption = caption(QStringLiteral("Author:"), 96);
    EmailLbl = link(AppSettings::AuthorMailAddress, 96);
    BugCaption = caption(QStringLiteral("Bugs:"), 116);
    Label5 = link(AppSettings::BugMailAddress, 116);

    Comments = new QPlainTextEdit(AppSettings::TermsOfUseText, this);
    Comments->setReadOnly(true);
    Comments->setFont(arial);
    // The text ends at y 280, inside the panel's lower edge at 292; longer terms scroll.
    Comments->setGeometry(20, 142, 249, 138);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(103, 300, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // Return, keypad Enter and Space press OK, Escape closes the box.
    InstallDialogKeys(this, OKButton);

    BindHandler(this, m_dialogs, OKButton, &QPushButton::clicked, &TAboutBox::OKButtonClick);
    BindHandler(this, m_dialogs, EmailLbl, &TClickLabel::clicked, &TAboutBox::EmailLblClick);
    BindHandler(this, m_dialogs, Label4, &TClickLabel::clicked, &TAboutBox::Label4Click);
    BindHandler(this, m_dialogs, Label5, &TClickLabel::clicked, &TAboutBox::Label5Click);
}

void TAboutBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Centring only on the program's own show leaves the box where the user moved it.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TAboutBox::ShowSite(const QString &address) {
    // Setting the label alone would leave the click opening the previous address.
    website = address;
    Label4->setText(address);
}

void TAboutBox::OKButtonClick(QObject *) { close(); }

void TAboutBox::EmailLblClick(QObject *) {
    m_launcher->openDocument(MailLink(AppSettings::AuthorMailAddress, QStringLiteral("Sentrel")));
}

// Once: on this desktop every hand-over opens another browser tab.
void TAboutBox::Label4Click(QObject *) { m_launcher->openDocument(website); }

// The subject differs from the author link's, so the two kinds of mail can be told apart.
void TAboutBox::Label5Click(QObject *) {
    m_launcher->openDocument(MailLink(AppSettings::BugMailAddress, QStringLiteral("Sentrel Bugs")));
}
