#include "picker/pickertips.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace quendar {

namespace {

// A text as a refusal quotes it: on one line, cut short with "…" where it
// is long (a pasted page), and shown as it is: a tooltip takes text that
// begins like HTML for rich text (Qt::mightBeRichText), so an invisible
// word joiner after each "<" keeps "<b>" from being read as a tag.
QString excerpt(const QString& text) {
    constexpr qsizetype most = 40;
    QString line = text.simplified();
    if (line.size() > most) {
        qsizetype cut = most - 1;
        if (line[cut - 1].isHighSurrogate()) --cut;
        line = line.left(cut) + QStringLiteral("…");
    }
    return line.replace(QLatin1Char('<'), QStringLiteral("<\u2060"));
}

QString range_text(const DateLayout& layout, QDate first, QDate last) {
    return QStringLiteral("Möglich sind Daten vom %1 bis zum %2.").arg(layout.text_of(first), layout.text_of(last));
}

QString example_date(const DateLayout& layout) { return layout.text_of(QDate(2026, 12, 24)); }

}  // namespace

QString pending_tip() { return QStringLiteral("Noch nicht übernommen – Enter übernimmt das Datum"); }

QString wrong_date_tip(const DateLayout& layout, TypedDate::Problem problem, const QString& text, QDate first,
                       QDate last) {
    const QString shown = text.trimmed();
    switch (problem) {
    case TypedDate::Problem::NoSuchDay: return QStringLiteral("Den %1 gibt es nicht.").arg(shown);
    case TypedDate::Problem::ShortYear:
        return QStringLiteral("„%1“ ist kein vollständiges Datum: Das Jahr hat vier Ziffern, wie in %2.")
            .arg(shown, example_date(layout));
    case TypedDate::Problem::OutOfRange: return range_text(layout, first, last);
    case TypedDate::Problem::NoSuchField: return QStringLiteral("„%1“ ist kein gültiges Datum.").arg(shown);
    case TypedDate::Problem::None: break;
    }
    return QStringLiteral("„%1“ ist kein vollständiges Datum.").arg(shown);
}

QString paste_refusal(const DateLayout& layout, const QString& pasted, QDate first, QDate last) {
    const QString example = QStringLiteral("einfügen lässt sich ein ganzes Datum wie %1 oder %2.")
                                .arg(example_date(layout), QStringLiteral("2026-12-24"));
    if (pasted.trimmed().isEmpty()) return QStringLiteral("Die Zwischenablage enthält keinen Text; %1").arg(example);
    if (is_date_outside(layout, pasted, first, last))
        return QStringLiteral("„%1“ liegt außerhalb: %2").arg(excerpt(pasted), range_text(layout, first, last));
    return QStringLiteral("„%1“ ist kein Datum; %2").arg(excerpt(pasted), example);
}

void PasteRefusal::show(QWidget* picker, const QString& text) {
    text_ = text;
    QApplication::beep();
    if (picker->isVisible()) QToolTip::showText(picker->mapToGlobal(picker->rect().bottomLeft()), text_, picker);
}

bool PasteRefusal::clear() {
    if (text_.isEmpty()) return false;
    if (QToolTip::isVisible() && QToolTip::text() == text_) QToolTip::hideText();
    text_.clear();
    return true;
}

}  // namespace quendar
