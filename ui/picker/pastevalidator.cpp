#include "picker/pastevalidator.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

namespace quendar {

DateEditState edit_state_of(const QLineEdit& edit) {
    DateEditState state{edit.text(), edit.cursorPosition(), edit.cursorPosition()};
    if (edit.hasSelectedText()) {
        const int start = edit.selectionStart(), end = edit.selectionEnd();
        state.anchor = state.cursor == start ? end : start;
    }
    return state;
}

PasteValidator::PasteValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {
    // The state before each change, to see what a paste replaced.
    const auto remember = [this] { before_ = edit_state_of(*edit_); };
    connect(edit, &QLineEdit::cursorPositionChanged, this, remember);
    connect(edit, &QLineEdit::selectionChanged, this, remember);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        last_text_ = text;
        before_ = edit_state_of(*edit_);
    });
}

void PasteValidator::set_dates(const DateLayout& layout, QDate first, QDate last) {
    layout_ = layout;
    first_ = first;
    last_ = last;
}

QString PasteValidator::inserted_text(const QString& input, int pos) const {
    // A paste replaces the selection (or goes in at the cursor) and leaves
    // the cursor after itself.  Where the text before and after does not
    // show that (a drop elsewhere), the text between what the change left
    // alone at the start and at the end.
    const QString& old = last_text_;
    const qsizetype start = before_.selection_start(), end = before_.selection_end();
    if (before_.text == old && pos >= start && end <= old.size() && input.size() - pos == old.size() - end &&
        QStringView(input).left(start) == QStringView(old).left(start) &&
        QStringView(input).mid(pos) == QStringView(old).mid(end))
        return input.mid(start, pos - start);
    qsizetype head = 0;
    while (head < old.size() && head < input.size() && old[head] == input[head]) ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < input.size() - head &&
           old[old.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    return input.mid(head, input.size() - head - tail);
}

QValidator::State PasteValidator::validate(QString& input, int& pos) const {
    input = with_ascii_digits(input);
    QString inserted;
    if (!own_change_) {
        inserted = inserted_text(input, pos);
        if (inserted.size() >= 2 || pasting_) {
            if (const auto date = read_whole_date(layout_, inserted, first_, last_)) {
                const QString typed = inserted.trimmed();
                input = read_typed_date(layout_, typed, -1, first_, last_).state == TypedDate::State::Complete
                            ? typed
                            : layout_.text_of(*date);
                pos = static_cast<int>(input.size());
            }
        }
    }
    const DateLayout& layout = layout_of_text(layout_, input, first_, last_);
    switch (read_typed_date(layout, input, pos, first_, last_).state) {
    case TypedDate::State::Invalid:
        if (inserted.size() >= 2 || pasting_) {
            QMetaObject::invokeMethod(
                const_cast<PasteValidator*>(this),
                [self = QPointer<PasteValidator>(const_cast<PasteValidator*>(this)), pasted = inserted] {
                    if (self) emit self->refused(pasted);
                },
                Qt::QueuedConnection);
        }
        return Invalid;
    case TypedDate::State::Complete: return Acceptable;
    default: return Intermediate;
    }
}

}  // namespace quendar
