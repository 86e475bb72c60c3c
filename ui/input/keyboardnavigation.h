// The month sheet from the keyboard.  The sheet is a stop of the Tab chain
// (picker, sheet, the entries of the phase line); while it has the focus the
// arrow keys, Home, End and PageUp/PageDown move the picked day.  Like the
// mouse (navigation.h), every key changes the date through the date picker
// alone, which stays the window's one state.
#pragma once

#include <QDate>
#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

namespace quendar {

class DatePicker;
class PhaseLine;

// The day that a key pressed in the sheet picks, from the picked date:
//   Left / Right        the day before / after,
//   Up / Down           the same weekday a week before / after,
//   Home / End          the first / last day of the month,
//   PageUp / PageDown   the month before / after (as the picker steps it),
//   with Ctrl           the year before / after,
//   Enter, Space        the date itself: nothing happens.
// Every step crosses month and year ends and stops at the range's ends
// first..last (a step beyond them gives the end).  Empty for any other key
// or modifier, which the sheet leaves to the window.
std::optional<QDate> sheet_key_target(QDate date, int key, Qt::KeyboardModifiers modifiers, QDate first,
                                      QDate last);

// Makes sheet a Tab stop that moves picker's date with the keys above.  The
// window draws the focus ring and tells screen readers of the day (it
// follows the picker's date); when the sheet takes the focus, the picked
// day is named as focused through sheetaccessible.h.
class SheetKeys : public QObject {
    Q_OBJECT
public:
    SheetKeys(QWidget* sheet, DatePicker* picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QDate> target(const QKeyEvent& key) const;

    QWidget* sheet_;
    DatePicker* picker_;
};

// The Tab chain of the window: picker -> sheet -> the phase line's entries
// -> picker.  To be called again whenever the line has new entries.
void chain_tab_order(DatePicker* picker, QWidget* sheet, PhaseLine* line);

}  // namespace quendar
