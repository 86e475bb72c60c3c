// Month navigation and typed dates on the real main window, off-screen
// (QT_QPA_PLATFORM=offscreen), driven with QTest's keys and mouse, in the
// German short date format dd.MM.yyyy and in other locales' formats.  Any
// warning Qt prints fails the test.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QAccessible>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "picker/datepicker.h"
#include "datetime.h"
#include "sheet/monthsheet.h"
#include "qt_test_support.h"
#include "window/uquendar.h"

using namespace quendar;

namespace {

// Prints dates in failure messages.
std::string str(QDate date) { return date.toString(Qt::ISODate).toStdString(); }

class Navigation : public ::testing::Test {
protected:
    TForm1 form;
    QLineEdit* edit = parts(form).mc1->findChild<QLineEdit*>();

    void SetUp() override {
        ASSERT_TRUE(edit);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 120000));
        ASSERT_EQ(parts(form).mc1->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    }

    void pick(QDate date) {
        parts(form).mc1->setDate(date);
        ASSERT_EQ(parts(form).mc1->date(), date);
    }

    // The month the sheet shows, by the title it was last drawn with.
    QString sheet_month() { return parts(form).Paintbox1->accessibleName(); }
    static QString title_of(QDate date) { return sheet_title(date.year(), date.month()); }

    // A point of the picker's text just right of the cursor place before
    // character `position`.
    QPoint text_point(int position) {
        for (int x = 0; x < edit->width(); ++x) {
            const QPoint point(x, edit->height() / 2);
            if (edit->cursorPositionAt(point) == position) return point + QPoint(1, 0);
        }
        ADD_FAILURE() << "no place for position " << position;
        return {};
    }
    void click_text(int position) { QTest::mouseClick(edit, Qt::LeftButton, {}, text_point(position)); }

    // Plays a script on the picker: characters are typed; {A} is Ctrl+A,
    // {day}, {month}, {year} a click into that field of "dd.MM.yyyy",
    // {dbl-day}, {dbl-month} a double-click there, {paste:TEXT} Ctrl+V of
    // TEXT, {set:dd.MM.yyyy} the picker set to that date, and {Enter},
    // {Esc}, {Tab}, {Up}, {Home}, {End}, {Left}, {Bksp} those keys.
    void play(const QString& script) {
        static const QRegularExpression token(QStringLiteral("\\{([\\w-]+)(?::([^}]*))?\\}|(.)"));
        static const std::vector<std::pair<const char*, Qt::Key>> keys{
            {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"Tab", Qt::Key_Tab},   {"Up", Qt::Key_Up},
            {"Home", Qt::Key_Home},    {"End", Qt::Key_End},    {"Left", Qt::Key_Left}, {"Bksp", Qt::Key_Backspace}};
        for (const QRegularExpressionMatch& m : token.globalMatch(script)) {
            const QString name = m.captured(1);
            const auto key = std::find_if(keys.begin(), keys.end(),
                                          [&](const auto& k) { return name == QLatin1String(k.first); });
            if (name.isEmpty()) {
                QTest::keyClicks(parts(form).mc1, m.captured(3));
            } else if (key != keys.end()) {
                QTest::keyClick(parts(form).mc1, key->second);
            } else if (name == QStringLiteral("A")) {
                QTest::keyClick(parts(form).mc1, Qt::Key_A, Qt::ControlModifier);
            } else if (name == QStringLiteral("day")) {
                click_text(1);
            } else if (name == QStringLiteral("month")) {
                click_text(4);
            } else if (name == QStringLiteral("year")) {
                click_text(8);
            } else if (name == QStringLiteral("dbl-day")) {
                QTest::mouseDClick(edit, Qt::LeftButton, {}, text_point(1));
            } else if (name == QStringLiteral("dbl-month")) {
                QTest::mouseDClick(edit, Qt::LeftButton, {}, text_point(4));
            } else if (name == QStringLiteral("paste")) {
                QGuiApplication::clipboard()->setText(m.captured(2));
                QTest::keyClick(parts(form).mc1, Qt::Key_V, Qt::ControlModifier);
                QCoreApplication::processEvents();  // a refusal is told once the text is back
            } else if (name == QStringLiteral("set")) {
                parts(form).mc1->setDate(QDate::fromString(m.captured(2), QStringLiteral("dd.MM.yyyy")));
            } else {
                ADD_FAILURE() << "unknown step " << name.toStdString();
            }
        }
    }

    void wheel(int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        const QPointF at(400, 300);
        QWheelEvent event(at, parts(form).Paintbox1->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(parts(form).Paintbox1, &event);
    }

    // Pixels of the picker that are drawn in the red of a wrong date.
    int red_pixels() {
        const QImage image = parts(form).mc1->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    }
};

QPoint cell_centre(int cell) { return QPoint(54 + 108 * (cell % 7) + 54, 98 + 77 * (cell / 7) + 38); }

}  // namespace

TEST_F(Navigation, PageKeysStepMonthsAndYearsAndStopAtTheEndsOfTheRange) {
    struct Case {
        QDate start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    for (const Case& c : std::vector<Case>{
             {QDate(2023, 1, 31), Qt::Key_PageDown, none, QDate(2023, 2, 28)},
             {QDate(2024, 1, 31), Qt::Key_PageDown, none, QDate(2024, 2, 29)},
             {QDate(2024, 3, 31), Qt::Key_PageUp, none, QDate(2024, 2, 29)},
             {QDate(2024, 12, 15), Qt::Key_PageDown, none, QDate(2025, 1, 15)},
             {QDate(2025, 1, 15), Qt::Key_PageUp, none, QDate(2024, 12, 15)},
             {QDate(2024, 2, 29), Qt::Key_PageDown, ctrl, QDate(2025, 2, 28)},
             {QDate(2024, 2, 29), Qt::Key_PageUp, ctrl, QDate(2023, 2, 28)},
             {QDate(2003, 12, 5), Qt::Key_PageUp, ctrl, QDate(2002, 12, 5)},
             // The first month of the range has no month before it; a day
             // before the range's first one comes to that first day.
             {QDate(1752, 9, 20), Qt::Key_PageUp, none, QDate(1752, 9, 20)},
             {QDate(1752, 9, 14), Qt::Key_PageUp, ctrl, QDate(1752, 9, 14)},
             {QDate(1752, 10, 10), Qt::Key_PageUp, none, QDate(1752, 9, 14)},
             {QDate(1753, 9, 10), Qt::Key_PageUp, ctrl, QDate(1752, 9, 14)},
             {QDate(9999, 12, 15), Qt::Key_PageDown, none, QDate(9999, 12, 15)},
             {QDate(9999, 12, 31), Qt::Key_PageDown, none, QDate(9999, 12, 31)},
             {QDate(9999, 6, 30), Qt::Key_PageDown, ctrl, QDate(9999, 6, 30)},
             {QDate(9998, 12, 31), Qt::Key_PageDown, ctrl, QDate(9999, 12, 31)},
         }) {
        SCOPED_TRACE(str(c.start) + (c.modifiers == ctrl ? " Ctrl+" : " ") +
                     (c.key == Qt::Key_PageDown ? "PageDown" : "PageUp"));
        pick(c.start);
        QTest::keyClick(parts(form).mc1, c.key, c.modifiers);
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
        EXPECT_EQ(edit->text(), c.expected.toString(QStringLiteral("dd.MM.yyyy")));
    }
    EXPECT_TRUE(parts(form).mc1->hasFocus());
}

TEST_F(Navigation, UpAndDownStepTheFieldUnderTheCursor) {
    struct Case {
        const char* script;
        QDate expected;
    };
    for (const Case& c : std::vector<Case>{{"{day}{Up}", QDate(2024, 2, 1)},
                                           {"{month}{Up}", QDate(2024, 2, 29)},
                                           {"{year}{Up}", QDate(2025, 1, 31)},
                                           {"{A}15.03.2003{Enter}{Up}", QDate(2004, 3, 15)}}) {
        SCOPED_TRACE(c.script);
        pick(QDate(2024, 1, 31));
        play(QString::fromUtf8(c.script));
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
    }
    pick(QDate(9999, 12, 31));
    play(QStringLiteral("{day}{Up}"));
    EXPECT_EQ(str(parts(form).mc1->date()), "9999-12-31");
}

TEST_F(Navigation, TheWheelOverTheSheetStepsOneMonthPerNotch) {
    struct Case {
        const char* what;
        QDate start;
        std::vector<int> deltas;
        QDate expected;
    };
    for (const Case& c : std::vector<Case>{
             {"one notch towards the user", QDate(2025, 1, 31), {-120}, QDate(2025, 2, 28)},
             {"one notch away", QDate(2025, 1, 31), {120}, QDate(2024, 12, 31)},
             {"two notches at once", QDate(2025, 1, 15), {-240}, QDate(2025, 3, 15)},
             {"eight sixteenths of a notch", QDate(2025, 1, 15), {-15, -15, -15, -15, -15, -15, -15, -15},
              QDate(2025, 2, 15)},
             {"seven of them", QDate(2025, 1, 15), {-15, -15, -15, -15, -15, -15, -15}, QDate(2025, 1, 15)},
             {"119 of 120", QDate(2025, 1, 15), {-119}, QDate(2025, 1, 15)},
             {"119 and the last one", QDate(2025, 1, 15), {-119, -1}, QDate(2025, 2, 15)},
             {"a notch and a half", QDate(2025, 1, 15), {-60, -60, -60}, QDate(2025, 2, 15)},
             {"turned back before a notch", QDate(2025, 1, 15), {-90, 90, -90}, QDate(2025, 1, 15)},
             {"sideways", QDate(2025, 1, 15), {0, 0}, QDate(2025, 1, 15)},
             {"past the last month", QDate(9999, 12, 15), {-120}, QDate(9999, 12, 15)},
             {"before the first month", QDate(1752, 9, 15), {120}, QDate(1752, 9, 15)},
         }) {
        SCOPED_TRACE(c.what);
        pick(c.start);
        wheel(0, Qt::ScrollBegin);  // forget what earlier cases left over
        for (int delta : c.deltas) wheel(delta, Qt::ScrollUpdate);
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
    }

    // A plain mouse wheel (no phases); the kinetic scrolling after a
    // touchpad flick moves nothing.
    pick(QDate(2025, 1, 15));
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-03-15");
    for (int i = 0; i < 20; ++i) wheel(-120, Qt::ScrollMomentum);
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-03-15");
}

TEST_F(Navigation, AClickOnADayPicksItAndOtherCellsDoNothing) {
    struct Case {
        const char* what;
        QDate start;
        int press_cell, release_cell;
        QDate expected;
    };
    // January 2000 starts in cell 6 (a Saturday), September 1752 in cell 5 (a
    // Friday).
    for (const Case& c : std::vector<Case>{
             {"the first day", QDate(2000, 1, 15), 6, 6, QDate(2000, 1, 1)},
             {"the last day", QDate(2000, 1, 15), 36, 36, QDate(2000, 1, 31)},
             {"a Sunday", QDate(2000, 1, 15), 21, 21, QDate(2000, 1, 16)},
             {"an empty cell before the month", QDate(2000, 1, 15), 5, 5, QDate(2000, 1, 15)},
             {"an empty cell after it", QDate(2000, 1, 15), 37, 37, QDate(2000, 1, 15)},
             {"released on another day", QDate(2000, 1, 15), 10, 11, QDate(2000, 1, 15)},
             {"a day before the range", QDate(1752, 9, 20), 17, 17, QDate(1752, 9, 20)},
             {"the range's first day", QDate(1752, 9, 20), 18, 18, QDate(1752, 9, 14)},
         }) {
        SCOPED_TRACE(c.what);
        pick(c.start);
        QTest::mousePress(parts(form).Paintbox1, Qt::LeftButton, {}, cell_centre(c.press_cell));
        QTest::mouseRelease(parts(form).Paintbox1, Qt::LeftButton, {}, cell_centre(c.release_cell));
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
    }
    // Outside the grid.
    pick(QDate(2000, 1, 15));
    QTest::mouseClick(parts(form).Paintbox1, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(str(parts(form).mc1->date()), "2000-01-15");
    EXPECT_TRUE(parts(form).mc1->hasFocus());
}

TEST_F(Navigation, HeuteReturnsToTodayByClickAndAltH) {
    QPushButton* heute = parts(form).button1;
    EXPECT_EQ(heute->text(), QStringLiteral("&Heute"));
    EXPECT_EQ(heute->parentWidget(), parts(form).Panel1);
    EXPECT_EQ(heute->geometry().topLeft(), QPoint(321, 8));
    EXPECT_EQ(heute->height(), 24);
    EXPECT_GE(heute->width(), QFontMetrics(heute->font()).horizontalAdvance(QStringLiteral("Heute")));
    EXPECT_LE(heute->geometry().right(), 391);  // the rest of the panel is for other things
    EXPECT_TRUE(heute->isFlat());
    EXPECT_EQ(heute->focusPolicy(), Qt::NoFocus);

    const QDate today = to_qdate(Date());
    pick(QDate(2003, 12, 5));
    QTest::mouseClick(heute, Qt::LeftButton);
    EXPECT_EQ(str(parts(form).mc1->date()), str(today));
    EXPECT_EQ(sheet_month(), title_of(today));
    EXPECT_TRUE(parts(form).mc1->hasFocus());

    pick(QDate(2003, 12, 5));
    QTest::keyClick(parts(form).mc1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return parts(form).mc1->date() == today; }, 120000)) << str(parts(form).mc1->date());
    EXPECT_TRUE(parts(form).mc1->hasFocus());
}

TEST_F(Navigation, TheDropDownCalendarStartsItsWeeksOnSunday) {
    ASSERT_EQ(QLocale().firstDayOfWeek(), Qt::Monday);  // German
    pick(QDate(2025, 4, 15));
    QTest::mouseClick(parts(form).mc1, Qt::LeftButton, {}, QPoint(parts(form).mc1->width() - 8, parts(form).mc1->height() / 2));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    auto* calendar = popup->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(calendar, &change);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);

    // A day picked in it goes to the picker.
    calendar->setSelectedDate(QDate(2025, 6, 7));
    QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-06-07");
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_F(Navigation, TheDropDownCalendarIsInTheAccessibleTreeAndHasTheFocus) {
    pick(QDate(2025, 4, 15));
    QTest::keyClick(parts(form).mc1, Qt::Key_F4);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    QWidget* view = popup->findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>();
    EXPECT_EQ(QApplication::focusWidget(), view);
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(view);
    EXPECT_TRUE(calendar->state().focused);
    // Up from the calendar through the popup to the picker, and down again:
    // the picker lists the popup as its child.
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(parts(form).mc1);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(popup);
    EXPECT_EQ(window->parent()->object(), parts(form).mc1);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Kalender"));
    ASSERT_GE(picker->indexOfChild(window), 0);
    EXPECT_EQ(picker->child(picker->indexOfChild(window))->object(), popup);
    QAccessibleInterface* up = calendar;
    while (up && up->object() != popup) up = up->parent();
    EXPECT_TRUE(up) << "the calendar lies in the popup";

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(QApplication::activePopupWidget());
    for (int i = 0; i < picker->childCount(); ++i) EXPECT_NE(picker->child(i)->object(), popup);
}

TEST_F(Navigation, AClickSelectsTheFieldUnderThePointer) {
    pick(QDate(2025, 4, 15));
    for (auto [position, field] : std::vector<std::pair<int, const char*>>{
             {0, "15"}, {1, "15"}, {2, "15"}, {3, "04"}, {5, "04"}, {6, "2025"}, {8, "2025"}, {10, "2025"}}) {
        click_text(position);
        EXPECT_EQ(edit->selectedText().toStdString(), field) << "click at " << position;
    }
    // A double-click on a separator selects a field too, not the separator
    // (QLineEdit's "word" there).
    QTest::mouseDClick(edit, Qt::LeftButton, {}, (text_point(2) + text_point(3)) / 2);
    EXPECT_TRUE(edit->selectedText() == QStringLiteral("15") || edit->selectedText() == QStringLiteral("04"))
        << edit->selectedText().toStdString();
}

// How the picker shows its text: as the taken date, as a text not taken yet,
// or as no date.
enum class Shown { Taken, Pending, Wrong };

std::ostream& operator<<(std::ostream& out, Shown shown) {
    return out << (shown == Shown::Taken ? "taken" : shown == Shown::Pending ? "pending" : "wrong");
}

TEST_F(Navigation, TypedDatesLandAsTyped) {
    struct Case {
        const char* script;  // how the user starts, then the keys
        QDate expected;      // the picker's date afterwards
        const char* text;
        Shown shown;
    };
    const QDate start(2025, 4, 15);  // April has 30 days
    const Shown taken = Shown::Taken, pending = Shown::Pending, wrong = Shown::Wrong;
    for (const Case& c : std::vector<Case>{
             // Whole dates over the whole text.
             {"{A}31.01.2031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{A}31.05.2025", QDate(2025, 5, 31), "31.05.2025", taken},
             {"{A}31012031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{A}1.1.2031{Enter}", QDate(2031, 1, 1), "01.01.2031", taken},
             {"{A}14.09.1752", QDate(1752, 9, 14), "14.09.1752", taken},
             {"{A}31.12.9999", QDate(9999, 12, 31), "31.12.9999", taken},
             // Whole dates after a click into any field, a double-click, Home
             // or End: a separator right after a field has moved on by itself
             // is that move.
             {"{day}31.01.2031{Enter}", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{day}31012031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{month}31.01.2031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{month}31012031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{month}01.01.2000", QDate(2000, 1, 1), "01.01.2000", taken},
             {"{month}1.1.2000", QDate(2000, 1, 1), "1.1.2000", taken},
             {"{year}31.01.2031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{dbl-day}01.12.2026{Enter}", QDate(2026, 12, 1), "01.12.2026", taken},
             {"{dbl-month}01.12.2026", QDate(2026, 12, 1), "01.12.2026", taken},
             {"{day}{Home}01.01.2000{Enter}", QDate(2000, 1, 1), "01.01.2000", taken},
             {"{Home}31012031", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{End}1.1.2000", QDate(2000, 1, 1), "1.1.2000", taken},
             // Single fields after a click.  A day that the month lacks waits
             // for the month; a month that may take a second digit waits too,
             // visibly not taken, until Enter, Tab or another field takes it.
             {"{day}31", start, "31.04.2025", wrong},
             {"{day}3105", QDate(2025, 5, 31), "31.05.2025", taken},
             {"{day}31.05", QDate(2025, 5, 31), "31.05.2025", taken},
             {"{day}405", QDate(2025, 5, 4), "4.05.2025", taken},
             {"{day}3", start, "3.04.2025", pending},
             {"{month}1", start, "15.1.2025", pending},
             {"{month}1{Enter}", QDate(2025, 1, 15), "15.01.2025", taken},
             {"{month}1{Tab}", QDate(2025, 1, 15), "15.1.2025", taken},
             {"{month}12", QDate(2025, 12, 15), "15.12.2025", taken},
             {"{month}1{year}2026", QDate(2026, 1, 15), "15.1.2026", taken},
             {"{year}2031", QDate(2031, 4, 15), "15.04.2031", taken},
             {"{year}203", start, "15.04.203", pending},
             {"{day}{Tab}06", QDate(2025, 6, 15), "15.06.2025", taken},
             {"{day}.06", QDate(2025, 6, 15), "15.06.2025", taken},
             // A text left incomplete by Tab is not left behind.
             {"{A}12.3.20", start, "12.3.20", pending},
             {"{A}12.3.20{Tab}", start, "15.04.2025", taken},
             // Backspace in the middle.
             {"{A}31.01.2031{Left}{Left}{Left}{Left}{Left}{Bksp}3", QDate(2031, 3, 31), "31.03.2031", taken},
             {"{month}{Bksp}3", QDate(2025, 3, 15), "15.3.2025", taken},
             {"{day}{Bksp}", start, ".04.2025", pending},
             // Pasted dates land as a whole, wherever they are pasted; other
             // text is not pasted.
             {"{A}{paste:1.1.2000}", QDate(2000, 1, 1), "1.1.2000", taken},
             {"{day}{paste:01.01.2000}", QDate(2000, 1, 1), "01.01.2000", taken},
             {"{month}{paste:2000-01-01}", QDate(2000, 1, 1), "01.01.2000", taken},
             {"{Home}{paste: 31.01.2031\n}", QDate(2031, 1, 31), "31.01.2031", taken},
             {"{day}{paste:Hallo}", start, "15.04.2025", taken},
             // ... whatever they have in common with the text they replace.
             {"{set:01.01.2000}{year}{paste:24.12.2026}", QDate(2026, 12, 24), "24.12.2026", taken},
             {"{set:24.12.2026}{A}{paste:2030-06-15}", QDate(2030, 6, 15), "15.06.2030", taken},
             {"{set:15.12.2026}{A}{paste:1752-09-14}", QDate(1752, 9, 14), "14.09.1752", taken},
             {"{set:20.03.2026}{A}{paste:2026-03-21}", QDate(2026, 3, 21), "21.03.2026", taken},
             {"{year}{paste:15.04.2031}", QDate(2031, 4, 15), "15.04.2031", taken},
             {"{day}{paste:15.04.2025}", start, "15.04.2025", taken},
             {"{A}{paste:15.04.2025}", start, "15.04.2025", taken},
             {"{day}{paste:12}", QDate(2025, 4, 12), "12.04.2025", taken},  // a field pasted into its place
             // No such date: shown, never taken, and nothing is clamped.
             {"{A}31.02.2031", start, "31.02.2031", wrong},
             {"{A}31.02.2031{Enter}", start, "31.02.2031", wrong},
             {"{A}29.02.2031", start, "29.02.2031", wrong},
             {"{A}31.02", start, "31.02", wrong},
             {"{day}00", start, "00.04.2025", wrong},
             {"{year}1700", start, "15.04.1700", wrong},
             {"{A}13.09.1752", start, "13.09.1752", wrong},
             {"{A}31.0{Enter}", start, "31.0", wrong},
             {"{A}31.02.2031{Esc}", start, "15.04.2025", taken},
             {"{A}31.02.2031{Enter}{day}28", QDate(2031, 2, 28), "28.02.2031", taken},
             {"{A}31.0", start, "31.0", pending},  // still being typed
             {"{A}x", start, "15.04.2025", taken},
             // A digit that cannot make a day or month stays in its field,
             // which is then no date, and nothing after it shifts.
             {"{A}15.13.2026", start, "15.13.2026", wrong},
             {"{A}15.13.2026{Enter}", start, "15.13.2026", wrong},
             {"{A}15.132026", start, "15.13.2026", wrong},
             {"{month}13", start, "15.13.2025", wrong},
             {"{day}35", start, "35.04.2025", wrong},
             // ISO dates typed land as pasted ones do, also where their
             // first digits would make a day and a month (18.01).
             {"{A}2026-03-03", QDate(2026, 3, 3), "03.03.2026", taken},
             {"{A}2026-", start, "2026-", pending},
             {"{A}2026-03-3", start, "2026-03-3", pending},
             {"{A}2026-03-3{Enter}", QDate(2026, 3, 3), "03.03.2026", taken},
             {"{A}2026-03-3{Tab}", QDate(2026, 3, 3), "03.03.2026", taken},
             {"{A}1801-12-24", QDate(1801, 12, 24), "24.12.1801", taken},
             {"{day}2026-03-03", QDate(2026, 3, 3), "03.03.2026", taken},
             {"{A}2026-02-31", start, "2026-02-31", wrong},
             {"{A}2026-13-01", start, "2026-13-01", wrong},
             {"{A}2026-03-03{Bksp}", QDate(2026, 3, 3), "03.03.202", pending},
             {"{A}{paste:1752-09-13}", start, "1752-09-13", wrong},
             // An empty clipboard is a refused paste: the text stays.
             {"{A}{paste:}", start, "15.04.2025", taken},
             {"{A}{paste:}{Enter}", start, "15.04.2025", taken},
             {"{A}{paste: \n}", start, "15.04.2025", taken},
         }) {
        SCOPED_TRACE(c.script);
        pick(start);
        play(QString::fromUtf8(c.script));
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
        EXPECT_EQ(edit->text().toStdString(), c.text);
        const Shown shown = parts(form).mc1->shows_wrong_date()     ? wrong
                            : parts(form).mc1->shows_pending_text() ? pending
                                                             : taken;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(edit->font().italic(), c.shown == pending);
        QTest::keyClick(parts(form).mc1, Qt::Key_Escape);  // leave no text behind
    }
}

TEST_F(Navigation, EachChangeOfTheDateIsSignalledOnce) {
    pick(QDate(2025, 4, 15));
    std::vector<QDate> changes;
    QObject::connect(parts(form).mc1, &DatePicker::dateChanged, [&](QDate date) { changes.push_back(date); });
    play(QStringLiteral("{month}31.01.2031{Enter}"));
    play(QStringLiteral("{A}31.01.2031{Enter}"));  // the same date again
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(str(changes.back()), "2031-01-31");
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i], changes[i - 1]);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), QDate(2031, 1, 31)), 1);
}

TEST_F(Navigation, TheTooltipSaysWhyATextIsNoDate) {
    struct Case {
        const char* script;
        const char* tooltip;
    };
    for (const Case& c : std::vector<Case>{
             {"{A}29.02.2023", "Den 29.02.2023 gibt es nicht."},
             {"{A}31.04", "Den 31.04 gibt es nicht."},
             {"{A}13.09.1752", "Möglich sind Daten vom 14.09.1752 bis zum 31.12.9999."},
             {"{year}1700", "Möglich sind Daten vom 14.09.1752 bis zum 31.12.9999."},
             {"{A}00.05.2025", "„00.05.2025“ ist kein gültiges Datum."},
             {"{A}12.3{Enter}", "„12.3“ ist kein vollständiges Datum."},
             {"{A}12.3", "Noch nicht übernommen – Enter übernimmt das Datum"},
             {"{A}12.03.2025", ""},
             {"{day}{paste:Hallo}",
              "„Hallo“ ist kein Datum; einfügen lässt sich ein ganzes Datum wie 24.12.2026 oder 2026-12-24."},
             {"{day}{paste:Hallo}{day}20", ""},  // gone with the next change
             {"{A}15.13.2026", "„15.13.2026“ ist kein gültiges Datum."},
             {"{A}2026-02-31", "Den 2026-02-31 gibt es nicht."},
             {"{A}12.3.20{Enter}", "„12.3.20“ ist kein vollständiges Datum: Das Jahr hat vier Ziffern, wie in 24.12.2026."},
             {"{A}{paste:1.1.26}{Enter}",
              "„1.1.26“ ist kein vollständiges Datum: Das Jahr hat vier Ziffern, wie in 24.12.2026."},
             // Dates outside the range are told so, in any year's length.
             {"{A}{paste:10000-01-01}",
              "„10000-01-01“ liegt außerhalb: Möglich sind Daten vom 14.09.1752 bis zum 31.12.9999."},
             {"{A}{paste:1752-09-13}", "Möglich sind Daten vom 14.09.1752 bis zum 31.12.9999."},
             {"{A}{paste:01.01.10000}",
              "„01.01.10000“ liegt außerhalb: Möglich sind Daten vom 14.09.1752 bis zum 31.12.9999."},
             {"{A}{paste:2026-02-30}", "Den 2026-02-30 gibt es nicht."},
             {"{A}{paste:}",
              "Die Zwischenablage enthält keinen Text; einfügen lässt sich ein ganzes Datum wie 24.12.2026 oder "
              "2026-12-24."},
             {"{day}{paste:x}",
              "„x“ ist kein Datum; einfügen lässt sich ein ganzes Datum wie 24.12.2026 oder 2026-12-24."},
         }) {
        SCOPED_TRACE(c.script);
        pick(QDate(2025, 4, 15));
        play(QString::fromUtf8(c.script));
        EXPECT_EQ(edit->toolTip().toStdString(), c.tooltip);
        EXPECT_EQ(parts(form).mc1->toolTip(), edit->toolTip());
        QTest::keyClick(parts(form).mc1, Qt::Key_Escape);
    }
}

TEST_F(Navigation, ARefusedPasteIsToldShortlyAndUntilTheNextPaste) {
    pick(QDate(2025, 4, 15));
    parts(form).mc1->setFocus();
    // A megabyte of text is quoted by its start, cut short.
    const QString page = QStringLiteral("Mondkalender ").repeated(80000);
    play(QStringLiteral("{A}{paste:%1}").arg(page));
    EXPECT_EQ(edit->text(), QStringLiteral("15.04.2025"));
    const QString tip = edit->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("„Mondkalender Mondkalender"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("…“ ist kein Datum"))) << tip.toStdString();
    EXPECT_LT(tip.size(), 160);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), tip);
    // Pasted markup is quoted as it is, not drawn as rich text.
    play(QStringLiteral("{A}{paste:<h1>Groß</h1>}"));
    EXPECT_TRUE(edit->toolTip().contains(QStringLiteral("Groß"))) << edit->toolTip().toStdString();
    EXPECT_FALSE(Qt::mightBeRichText(edit->toolTip())) << edit->toolTip().toStdString();
    // The next paste takes the refusal down, whether it changes the text
    // or pastes the date that is there.
    for (const char* next : {"01.01.2000", "01.01.2000"}) {
        SCOPED_TRACE(next);
        play(QStringLiteral("{A}{paste:Hallo}"));
        ASSERT_TRUE(QToolTip::isVisible());
        play(QStringLiteral("{A}{paste:%1}").arg(QString::fromUtf8(next)));
        EXPECT_EQ(str(parts(form).mc1->date()), "2000-01-01");
        EXPECT_TRUE(edit->toolTip().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 120000));
    }
}

TEST_F(Navigation, AWrongDateIsRedUntilCorrected) {
    pick(QDate(2025, 4, 15));
    play(QStringLiteral("{A}31.01.2031"));
    EXPECT_EQ(red_pixels(), 0);
    play(QStringLiteral("{A}31.02.2031{Enter}"));
    EXPECT_GT(red_pixels(), 30);
    EXPECT_EQ(sheet_month(), QStringLiteral("Januar 2031"));
    EXPECT_FALSE(edit->toolTip().isEmpty());
    play(QStringLiteral("{month}03"));
    EXPECT_EQ(str(parts(form).mc1->date()), "2031-03-31");
    EXPECT_EQ(red_pixels(), 0);
    EXPECT_TRUE(edit->toolTip().isEmpty());
}

TEST_F(Navigation, LeavingTheFieldTakesADateAndDropsTheRest) {
    pick(QDate(2025, 4, 15));
    play(QStringLiteral("{month}1"));
    parts(form).mc1->clearFocus();
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-01-15");
    EXPECT_EQ(edit->text(), QStringLiteral("15.01.2025"));

    parts(form).mc1->setFocus();
    play(QStringLiteral("{day}31"));
    parts(form).mc1->clearFocus();
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-01-31");

    parts(form).mc1->setFocus();
    play(QStringLiteral("{A}31.02.2031"));
    parts(form).mc1->clearFocus();
    EXPECT_EQ(str(parts(form).mc1->date()), "2025-01-31");
    EXPECT_EQ(edit->text(), QStringLiteral("31.01.2025"));
    EXPECT_FALSE(parts(form).mc1->shows_wrong_date());
}

TEST_F(Navigation, TheDisplayFormatFollowsTheLocale) {
    struct Case {
        QLocale locale;
        const char* format;
    };
    for (const Case& c : std::vector<Case>{
             {QLocale::c(), "dd.MM.yyyy"},
             {QLocale(QStringLiteral("C")), "dd.MM.yyyy"},
             {QLocale(QStringLiteral("POSIX")), "dd.MM.yyyy"},
             {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy"},
             {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy"},
             {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy"},
             {QLocale(QLocale::Japanese, QLocale::Japan), "yyyy/MM/dd"},
         })
        EXPECT_EQ(picker_display_format(c.locale).toStdString(), c.format) << c.locale.name().toStdString();

    // Every locale's format can be typed: its own text of a date reads back.
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const auto layout = DateLayout::of(picker_display_format(locale), locale);
        ASSERT_TRUE(layout) << locale.name().toStdString();
        for (const QDate date : {QDate(1752, 9, 14), QDate(2003, 12, 31), QDate(9999, 5, 1)}) {
            const TypedDate reading =
                read_typed_date(*layout, layout->text_of(date), -1, QDate(1752, 9, 14), QDate(9999, 12, 31));
            EXPECT_EQ(reading.date, date) << locale.name().toStdString() << " " << layout->text_of(date).toStdString();
        }
    }
}

TEST_F(Navigation, TypingWorksInOtherLocalesFormats) {
    struct Case {
        QLocale locale;
        const char* format;  // the picker's; empty for the locale's own
        const char* script;
        QDate expected;
        const char* text;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    const QDate start(2025, 4, 15);
    for (const Case& c : std::vector<Case>{
             {us, "", "{A}1/31/2031", QDate(2031, 1, 31), "1/31/2031"},
             {us, "", "{A}01312031", QDate(2031, 1, 31), "01/31/2031"},
             // A 3 after the month's 1 is month 13, not the 3rd of January
             // with every later digit shifted into the year.
             {us, "", "{A}1312031{Enter}", start, "13/12/031"},
             {us, "", "{A}2026-03-03", QDate(2026, 3, 3), "3/3/2026"},
             {us, "", "{Home}12/24/2026", QDate(2026, 12, 24), "12/24/2026"},
             {us, "", "{A}{paste:2000-01-01}", QDate(2000, 1, 1), "1/1/2000"},
             {us, "", "{A}2/30/2024", start, "2/30/2024"},
             // Month names: the locale's names and abbreviations, in any
             // case, or the month's number.
             {QLocale::c(), "d MMM yyyy", "{A}31 jan 2031", QDate(2031, 1, 31), "31 jan 2031"},
             {QLocale::c(), "d MMM yyyy", "{A}31 January 2031{Enter}", QDate(2031, 1, 31), "31 Jan 2031"},
             {QLocale::c(), "d MMM yyyy", "{A}31 1 2031{Enter}", QDate(2031, 1, 31), "31 Jan 2031"},
             {QLocale::c(), "d MMM yyyy", "{A}{paste:2000-01-01}", QDate(2000, 1, 1), "1 Jan 2000"},
             {QLocale::c(), "d MMM yyyy", "{A}30 feb 2031", start, "30 feb 2031"},
             {QLocale::c(), "d MMM yyyy", "{A}30 xyz", start, "30 "},
             {french, "d MMMM yyyy", "{A}14 JUILLET 1789{Enter}", QDate(1789, 7, 14), "14 juillet 1789"},
             {french, "d MMMM yyyy", "{A}14 juil 1889{Enter}", QDate(1889, 7, 14), "14 juillet 1889"},
             {french, "d MMMM yyyy", "{A}1 ju", start, "1 ju"},
         }) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.script);
        parts(form).mc1->setLocale(c.locale);
        parts(form).mc1->setDisplayFormat(*c.format ? QString::fromUtf8(c.format) : picker_display_format(c.locale));
        pick(start);
        play(QString::fromUtf8(c.script));
        EXPECT_EQ(str(parts(form).mc1->date()), str(c.expected));
        EXPECT_EQ(edit->text().toStdString(), c.text);
        QTest::keyClick(parts(form).mc1, Qt::Key_Escape);
    }
}

TEST_F(Navigation, FieldsOfAFormatWithMonthNamesStepAndTakeKeys) {
    parts(form).mc1->setDisplayFormat(QStringLiteral("d. MMMM yyyy"));
    pick(QDate(2025, 4, 15));
    EXPECT_EQ(edit->text(), QStringLiteral("15. April 2025"));
    click_text(edit->text().size());  // the year
    QTest::keyClick(parts(form).mc1, Qt::Key_Up);
    EXPECT_EQ(str(parts(form).mc1->date()), "2026-04-15");
    click_text(0);  // the day
    QTest::keyClick(parts(form).mc1, Qt::Key_Up);
    EXPECT_EQ(str(parts(form).mc1->date()), "2026-04-16");
    QTest::keyClick(parts(form).mc1, Qt::Key_PageDown);
    EXPECT_EQ(str(parts(form).mc1->date()), "2026-05-16");
    click_text(6);  // the month
    QTest::keyClicks(parts(form).mc1, QStringLiteral("dez"));
    QTest::keyClick(parts(form).mc1, Qt::Key_Tab);
    EXPECT_EQ(str(parts(form).mc1->date()), "2026-12-16");
}

TEST_F(Navigation, ScreenReadersReadThePickerAsAComboBoxWithItsText) {
    pick(QDate(2025, 4, 15));
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(parts(form).mc1);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->role(), QAccessible::ComboBox);
    EXPECT_EQ(picker->text(QAccessible::Name), QStringLiteral("Gregorianischer Kalender"));
    EXPECT_EQ(picker->text(QAccessible::Value), QStringLiteral("15.04.2025"));
    play(QStringLiteral("{A}31.02.2031"));
    EXPECT_EQ(picker->text(QAccessible::Value), QStringLiteral("31.02.2031"));
    EXPECT_EQ(picker->text(QAccessible::Description), QStringLiteral("Den 31.02.2031 gibt es nicht."));
}

TEST(DateLayout, NumericFormatsOnly) {
    struct Case {
        const char* format;
        bool numeric;
        std::vector<DateField> fields;
        std::vector<const char*> literals;
    };
    using F = DateField;
    for (const Case& c : std::vector<Case>{
             {"dd.MM.yyyy", true, {F::Day, F::Month, F::Year}, {"", ".", ".", ""}},
             {"M/d/yyyy", true, {F::Month, F::Day, F::Year}, {"", "/", "/", ""}},
             {"yyyy-MM-dd", true, {F::Year, F::Month, F::Day}, {"", "-", "-", ""}},
             {"d.MM.yyyy 'г'.", true, {F::Day, F::Month, F::Year}, {"", ".", ".", " г."}},
             {"'it''s' d M yyyy", true, {F::Day, F::Month, F::Year}, {"it's ", " ", " ", ""}},
             {"dd.MM.yy", false, {}, {}},
             {"d MMM yyyy", false, {}, {}},  // month names need a locale
             {"dddd, d.M.yyyy", false, {}, {}},
             {"dd.MM.yyyy hh:mm", false, {}, {}},
             {"dd.dd.yyyy", false, {}, {}},
         }) {
        const auto layout = DateLayout::of(QString::fromUtf8(c.format));
        ASSERT_EQ(layout.has_value(), c.numeric) << c.format;
        if (!layout) continue;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(layout->fields[i], c.fields[i]) << c.format;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(layout->literals[i].toStdString(), c.literals[i]) << c.format;
    }
}

int main(int argc, char** argv) { return quendar::test::run_german_widget_tests(argc, argv); }
