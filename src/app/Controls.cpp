// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Controls.h"

#include "widgets/DisplayColours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

// Adapts stock Qt widgets to a fixed pixel layout: fonts, colours, captions, a panelled status
// bar, small input controls, window placement and dialog keys. The painted widgets keep their
// state in members, and a change asks for a repaint that reads it back. The date picker chooses
// its format anew whenever its room or font may have changed. Dialog keys and the focus mark work
// from outside the widgets they serve, one through an event filter and the other through the
// application's focus signal.
QFont UiFont(const QString &family, int pixelSize, bool bold) {
    QFont f;
    // Liberation Sans has Arial's metrics; the condensed DejaVu face comes closest where
    // neither is installed, so that texts fit the widths they were laid out for.
    f.setFamilies({family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    // Sized in pixels rather than points, so the text keeps its size against a pixel layout
    // whatever the screen's resolution setting.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Sets the same colours in all three palette groups, so a display looks no different when its
// window loses focus or it is disabled. The automatic fill is needed because a plain child widget
// does not paint its Window colour by itself.
void SetDisplayColours(QWidget *w) {
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, Qt::black);
        p.setColor(group, QPalette::Base, Qt::black);
        p.setColor(group, QPalette::WindowText, kLime);
        p.setColor(group, QPalette::Text, kLime);
        p.setColor(group, QPalette::ButtonText, kLime);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// An unchanged text returns early, so callers may set a caption repeatedly without a new layout or
// repaint. A new one resizes the label to fit, replacing any size it had.
void SetCaption(QLabel *label, const QString &text) {
    if (label->text() == text)
        return;
    label->setText(text);
    label->adjustSize();
}

TStatusBar::TStatusBar(const QList<int> &widths, QWidget *parent)
    : QWidget(parent), m_widths(widths) {
    // Keeps one text for each width: paintEvent uses the same index for both lists and checks
    // neither.
    for (qsizetype i = 0; i < widths.size(); ++i)
        m_texts.append(QString());
}

// An index outside the panels is ignored, and an unchanged text causes no repaint.
void TStatusBar::setPanelText(int index, const QString &text) {
    if (index < 0 || index >= m_texts.size() || m_texts[index] == text)
        return;
    m_texts[index] = text;
    update();
}

// Walks the panels from left to right with x as the running left edge, so a panel's place depends
// on the widths of those before it.
void TStatusBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    int x = 0;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    for (qsizetype i = 0; i < m_widths.size(); ++i) {
        int w = m_widths[i];
        // A panel of zero or negative width is hidden: it takes no room and its text is not drawn.
        if (w <= 0)
            continue;
        // The last panel has the rest of the bar to grow into: it widens to show its whole
        // text inside its frame, whatever the font.
        if (i == m_widths.size() - 1)
            w = qBound(w, p.fontMetrics().horizontalAdvance(m_texts[i]) + 10, width() - x);
        // The frame is 2 pixels narrower than the panel, which leaves a gap before the next one.
        // With the text inset, w - 6 pixels remain: a last panel grown for a 100-pixel text is 110
        // wide and leaves 104, so the text is centred.
        const QRect r(x, 2, w - 2, height() - 2);
        p.setPen(shadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        // A text wider than its panel starts at the panel's left edge and runs on towards
        // the next panel rather than losing its beginning.
        const QRect textRect = r.adjusted(2, 0, -2, 0);
        if (p.fontMetrics().horizontalAdvance(m_texts[i]) <= textRect.width()) {
            p.drawText(textRect, Qt::AlignCenter, m_texts[i]);
        } else {
            // With a visible panel further on, the text is cut at this panel's right edge; with
            // only hidden ones after it, it may run to the end of the bar.
            int end = width();
            for (qsizetype j = i + 1; j < m_widths.size(); ++j) {
                if (m_widths[j] > 0) {
                    end = x + w;
                    break;
                }
            }
            p.drawText(QRect(textRect.left(), textRect.top(), end - textRect.left() - 2, textRect.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, m_texts[i]);
        }
        x += w;
    }
}

// Two arrow buttons stacked in one widget, their clicks passed on as upClick and downClick.
// Auto-repeat makes a held button send its signal again and again, and without a focus policy a
// click leaves the keyboard focus where it was.
TSpinButton::TSpinButton(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(5, 5));
    }
    connect(m_up, &QToolButton::clicked, this, &TSpinButton::upClick);
    connect(m_down, &QToolButton::clicked, this, &TSpinButton::downClick);
}

void TSpinButton::resizeEvent(QResizeEvent *) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 gives 10 above and 11 below.
    m_down->setGeometry(0, half, width(), height() - half);
}

// Counts as a click only if the left button is released inside the label, so dragging off it
// cancels. A double click sends clicked for the first release, then doubleClicked, then clicked
// again for the second release.
void TClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

TDateTimePicker::TDateTimePicker(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind) {
    const QLocale locale;
    if (kind == Date) {
        m_shortFormat = locale.dateFormat(QLocale::ShortFormat);
        setDisplayFormat(m_shortFormat);
        setCalendarPopup(true);
    } else {
        setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
}

// Lists formats from the preferred one to the most compact. "d MMM yyyy" gives itself, then
// "d/MM/yyyy", then "d/MM/yy"; "dd.MM.yyyy" has no month name and only gains "dd.MM.yy". The list
// is never empty, which fitDateFormat relies on when it takes the last entry.
QStringList CompactDateFormats(const QString &shortFormat) {
    QStringList formats{shortFormat};
    QString f = shortFormat;
    if (f.contains(QStringLiteral("MMM"))) {
        // The four-letter form must go first, or replacing MMM would leave a stray M behind.
        f.replace(QStringLiteral("MMMM"), QStringLiteral("MM")).replace(QStringLiteral("MMM"), QStringLiteral("MM"));
        f.remove(QLatin1Char(','));
        f = f.simplified().replace(QLatin1Char(' '), QLatin1Char('/'));
        formats.append(f);
    }
    if (f.contains(QStringLiteral("yyyy")))
        formats.append(QString(f).replace(QStringLiteral("yyyy"), QStringLiteral("yy")));
    return formats;
}

// Takes the first format whose widest month fits the edit field, measured over a whole year so
// that the format does not change with the date shown. If none fits, the last and shortest stays.
void TDateTimePicker::fitDateFormat() {
    if (m_kind != Date)
        return;
    // QLineEdit keeps 2 pixels free at each side of its text.
    const int room = lineEdit()->contentsRect().width() - 4;
    const QFontMetrics fm(lineEdit()->font());
    const QStringList formats = CompactDateFormats(m_shortFormat);
    QString chosen = formats.last();
    for (const QString &format : formats) {
        int widest = 0;
        for (int month = 1; month <= 12; ++month)  // day 28 has two digits in every month
            widest = qMax(widest, fm.horizontalAdvance(locale().toString(QDate(2000, month, 28), format)));
        if (widest <= room) {
            chosen = format;
            break;
        }
    }
    // Setting the format only when it differs spares needless work on each resize, show or style
    // change.
    if (chosen != displayFormat())
        setDisplayFormat(chosen);
}

void TDateTimePicker::resizeEvent(QResizeEvent *event) {
    QDateTimeEdit::resizeEvent(event);
    fitDateFormat();
}

void TDateTimePicker::showEvent(QShowEvent *event) {
    QDateTimeEdit::showEvent(event);
    fitDateFormat();
}

void TDateTimePicker::changeEvent(QEvent *event) {
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitDateFormat();
}

void TDateTimePicker::keyPressEvent(QKeyEvent *event) {
    // Arrows, Page keys, Tab and the calendar key still work; typed characters do not.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

// Rewrites the text in place and accepts everything, so typed letters turn to capitals instead of
// being refused.
QValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = input.toUpper();
    return Acceptable;
}

QSize FixedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(m_height);
    return s;
}

// Centres by the frame's size, title bar included as far as it is known at the time of the call,
// within the screen area left free by panels and taskbars.
void CentreOnScreen(QWidget *window) {
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

Qt::WindowFlags CloseBoxOnlyFlags(bool toolWindow, bool stayOnTop) {
    // CustomizeWindowHint turns off the default title bar buttons, so only the hints named here
    // apply.
    Qt::WindowFlags f = (toolWindow ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                        | Qt::WindowCloseButtonHint;
    if (stayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

namespace {

// Event filter that gives a window its default and cancel keys. The window is its parent and
// deletes it. Either button may be null, but one that is given must live as long as the window can
// still receive events.
class DialogKeys : public QObject {
public:
    DialogKeys(QWidget *window, QPushButton *defaultButton, QAbstractButton *cancelButton)
        : QObject(window), m_window(window), m_default(defaultButton), m_cancel(cancelButton) {
        window->installEventFilter(this);
        if (defaultButton)
            defaultButton->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A default button that becomes enabled while the window is open takes the focus, unless
        // another button already has it. Returning false lets the button handle the change itself.
        if (watched == m_default && event->type() == QEvent::EnabledChange) {
            if (m_default->isEnabled() && m_window->isVisible()
                && !qobject_cast<QAbstractButton *>(m_window->focusWidget()))
                m_default->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            if (m_default && m_default->isEnabled())
                m_default->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        // Only what no control of the window took reaches the window itself.
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; with Shift, Ctrl
        // or Alt held the key passes on untouched.
        if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button wins over the default one. The key counts as handled even if
            // the button is disabled and press does nothing.
            auto *focused = qobject_cast<QPushButton *>(m_window->focusWidget());
            press(focused ? focused : m_default);
            return true;
        }
        case Qt::Key_Space:
            press(m_default);
            return true;
        case Qt::Key_Escape:
            if (m_cancel)
                press(m_cancel);
            else
                m_window->close();
            return true;
        default:
            return false;
        }
    }

private:
    static void press(QAbstractButton *button) {
        if (button && button->isEnabled() && button->isVisible())
            button->click();
    }

    QWidget *m_window;
    QPushButton *m_default;
    QAbstractButton *m_cancel;
};

}  // namespace

void InstallDialogKeys(QWidget *window, QPushButton *defaultButton, QAbstractButton *cancelButton) {
    new DialogKeys(window, defaultButton, cancelButton);
}

// The mark lets mouse events through to the control beneath and takes no focus, so it cannot
// disturb the focus it follows. It stays hidden until a marked widget gains focus.
FocusMark::FocusMark(QList<QWidget *> marked, QWidget *parent)
    : QWidget(parent), m_marked(std::move(marked)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusMark::follow(QWidget *focused) {
    m_current = nullptr;
    // A marked widget also counts when the focus is in one of its children, such as the line edit
    // inside a spin box. If marked widgets are nested, the later one in the list wins.
    for (QWidget *w : std::as_const(m_marked))
        if (focused && (w == focused || w->isAncestorOf(focused)))
            m_current = w;
    if (!m_current) {
        hide();
        return;
    }
    // geometry() is relative to the widget's parent, so the mark must have the same parent as the
    // widgets it marks.
    setGeometry(m_current->geometry());
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1));
    // A 1-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
    // adjustment the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
