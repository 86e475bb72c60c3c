// What the date picker says about its text in its tooltip (and, through it,
// to screen readers): that a text is not taken yet, why a text is no date,
// and why a paste was refused.  A refusal is shown at once below the picker
// and goes with the next paste or change of the text.
#pragma once

#include <QDate>
#include <QString>

#include "picker/datetext.h"

class QWidget;

namespace quendar {

// The tooltip of a text that is not taken yet.
QString pending_tip();

// Why text, read as problem, is no date.
QString wrong_date_tip(const DateLayout& layout, TypedDate::Problem problem, const QString& text, QDate first,
                       QDate last);

// Why pasted was refused: an empty clipboard, a date outside first..last,
// or no date; a long paste is quoted by its start.
QString paste_refusal(const DateLayout& layout, const QString& pasted, QDate first, QDate last);

// The refusal of the last paste, while it stands.
class PasteRefusal {
public:
    const QString& text() const { return text_; }
    // Beeps and shows text in a tooltip below picker, if it is visible.
    void show(QWidget* picker, const QString& text);
    // Takes the refusal down; whether there was one.
    bool clear();

private:
    QString text_;
};

}  // namespace quendar
