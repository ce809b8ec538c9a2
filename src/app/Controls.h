// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small standard controls of the windows that Qt has no exact counterpart for: the
// six-panel status bar, the spinner with separate up and down clicks, a label that reports
// double-clicks, date and time pickers that take no typed text, upper-case edits, fonts with
// fall-backs and the lime-on-black look of the display panels.
#include <QDateTimeEdit>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QWidget>

class QToolButton;

// A font of the given family with fall-backs for systems that lack it, at a pixel size.
QFont UiFont(const QString &family, int pixelSize, bool bold = false);

// Lime text on black for a display control.
void SetDisplayColours(QWidget *w);

// A designed label's caption: the label sizes itself to its text. The same text again
// changes nothing (the label already has that text's size), so the timers may set their
// captions on every tick.
void SetCaption(QLabel *label, const QString &text);

// The status bar: fixed-width sunken panels with centred texts. A panel of width 0 is not
// drawn. UI thread.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    TStatusBar(const QList<int> &widths, QWidget *parent = nullptr);
    int panelCount() const { return int(m_widths.size()); }
    int panelWidth(int index) const { return m_widths.value(index); }
    QString panelText(int index) const { return m_texts.value(index); }
    void setPanelText(int index, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_widths;
    QStringList m_texts;
};

// Up/down spinner: two arrow buttons stacked, each click a separate notification.
class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget *parent = nullptr);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    void upClick();
    void downClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

// A label that reports double-clicks.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// Date or time picker that is changed with its arrows or calendar only, never by typing.
// A date picker shows the locale's short date format; where the widest date of that format
// does not fit the picker's width in its font, the next of CompactDateFormats that fits.
class TDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    enum Kind { Date, Time };
    TDateTimePicker(Kind kind, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitDateFormat();
    Kind m_kind;
    QString m_shortFormat;
};

// A short date format and narrower forms of it, widest first: month names as numbers
// ("d MMM yyyy" gives "d/MM/yyyy"), then a two-digit year ("d/MM/yy"). Day, month and year
// stay in the locale's order.
QStringList CompactDateFormats(const QString &shortFormat);

// Forces letters to upper case as they are typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// List rows of a fixed height in pixels.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int rowHeight, QObject *parent) : QStyledItemDelegate(parent), m_height(rowHeight) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_height;
};

// Moves a top-level window to the centre of the screen it is on.
void CentreOnScreen(QWidget *window);

// Window flags of a small window with a title bar and a close box only.
Qt::WindowFlags CloseBoxOnlyFlags(bool toolWindow, bool stayOnTop);

class QAbstractButton;
class QPushButton;

// The keys of a small window that is no QDialog, as a dialog answers them: Return and
// keypad Enter press the focused push button, else `defaultButton`; Space that no control
// took presses `defaultButton`; Escape presses `cancelButton`, or closes the window where
// there is none. A disabled button is not pressed. The default button takes the focus when
// the window is shown and when it becomes enabled while the window is up (unless another
// button has it), so that Space presses it too. Owned by the window.
void InstallDialogKeys(QWidget *window, QPushButton *defaultButton, QAbstractButton *cancelButton = nullptr);

// A focus mark for controls on the black display panels, where the style's own focus frame
// does not show: a white frame around whichever of `marked` has the focus (or holds the
// focused control), drawn over it; hidden while none of them has it. A child of the
// marked controls' parent; it takes no mouse input.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    FocusMark(QList<QWidget *> marked, QWidget *parent);
    // The control the mark is around, or none.
    QWidget *markedControl() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    QList<QWidget *> m_marked;
    QWidget *m_current = nullptr;
};
