#include "picker/datetyping.h"

namespace quendar {

void DateTyping::restart() {
    run_.clear();
    advanced_ = false;
}

std::optional<DateEditState> DateTyping::type(const DateLayout& layout, const DateEditState& state, QChar key,
                                              QDate first, QDate last) {
    if (run_.isEmpty()) over_all_ = state.selection_start() == 0 && state.selection_end() == state.text.size();
    const QString keys = run_ + key;
    const auto wrong = [&](const TypedKey& typed) {
        return read_edit_state(layout, typed.state, first, last).state == TypedDate::State::Wrong;
    };
    std::optional<TypedKey> typed =
        type_key(layout_of_text(layout, state.text, first, last), state, key, advanced_, first, last);
    if (!typed) typed = type_whole_date(layout, keys, first, last);
    if (!typed || (over_all_ && wrong(*typed))) {
        std::optional<TypedKey> iso = type_whole_date(iso_layout(), keys, first, last);
        if (iso && (!typed || !wrong(*iso))) typed = iso;
    }
    if (!typed) return std::nullopt;
    run_ = keys;
    advanced_ = typed->advanced;

    DateEditState after = typed->state;
    if (&layout_of_text(layout, after.text, first, last) != &layout) {
        const TypedDate reading = read_edit_state(layout, after, first, last);
        if (reading.state == TypedDate::State::Complete) {
            after.text = layout.text_of(reading.date);
            after.cursor = after.anchor = static_cast<int>(after.text.size());
        }
    }
    return after;
}

}  // namespace quendar
