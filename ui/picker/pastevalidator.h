// Checks each change of the date picker's text that the picker does not
// type itself: a paste, a drop, Backspace or Delete, an input method.
//
// A date pasted or dropped anywhere into the text replaces the whole text,
// whatever it has in common with the text it replaces: the validator works
// out what the change inserted from the text, cursor and selection before
// it.  A paste that is no date and does not fit where it goes is Invalid,
// so that the line edit keeps its text, and `refused` tells it once the
// text is back.
#pragma once

#include <QString>
#include <QValidator>

#include "picker/datetext.h"

class QLineEdit;

namespace quendar {

// The line edit's text, cursor and selection.
DateEditState edit_state_of(const QLineEdit& edit);

class PasteValidator : public QValidator {
    Q_OBJECT
public:
    // Validates edit's changes; the caller installs it with setValidator.
    explicit PasteValidator(QLineEdit* edit);

    void set_dates(const DateLayout& layout, QDate first, QDate last);
    // Inside the line edit's paste of the clipboard, where even one
    // character is a paste.
    void set_pasting(bool pasting) { pasting_ = pasting; }

    // Marks a change of the text that the picker makes itself, which is no
    // paste, for as long as it lives.
    class OwnChange {
    public:
        explicit OwnChange(PasteValidator* validator) : validator_(validator) { validator_->own_change_ = true; }
        ~OwnChange() { validator_->own_change_ = false; }
        OwnChange(const OwnChange&) = delete;
        OwnChange& operator=(const OwnChange&) = delete;

    private:
        PasteValidator* validator_;
    };
    bool in_own_change() const { return own_change_; }

    State validate(QString& input, int& pos) const override;

signals:
    // A paste was refused; the text is back as it was.
    void refused(const QString& pasted);

private:
    QString inserted_text(const QString& input, int pos) const;

    QLineEdit* edit_;
    DateLayout layout_;
    QDate first_{1752, 9, 14};
    QDate last_{9999, 12, 31};
    bool own_change_ = false;
    bool pasting_ = false;
    QString last_text_;     // the text before the change being validated
    DateEditState before_;  // the text, cursor and selection before that change
};

}  // namespace quendar
