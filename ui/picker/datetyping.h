// Keys typed into the date picker, one after another: what each does to the
// text, given the keys typed since the user last placed the cursor.
//
// A key goes in field by field (type_key).  Keys that no longer fit so are
// read as a whole date typed since the cursor was placed ("31.01.2031"
// after a click into the month), in the picker's format or as ISO 8601.
// Over the whole text (Ctrl+A), an ISO date wins as soon as the picker's
// format would make its digits no date: "2026" typed is no "20.26".  An ISO
// date typed to its end is written in the picker's format, as a pasted one
// is.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

#include "picker/datetext.h"

namespace quendar {

class DateTyping {
public:
    // The user has placed the cursor (a click, a moving key, the focus, a
    // date set): the next key starts a new run.
    void restart();

    // The text after key, typed into state, in layout for dates from first
    // to last; nullopt when the key is refused and the text stays.
    std::optional<DateEditState> type(const DateLayout& layout, const DateEditState& state, QChar key, QDate first,
                                      QDate last);

private:
    QString run_;             // the keys typed since the user last placed the cursor
    bool advanced_ = false;   // the last key finished a field and selected the next
    bool over_all_ = false;   // the run began over the whole text (Ctrl+A, or none)
};

}  // namespace quendar
