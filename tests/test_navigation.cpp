// Month navigation and typed dates on the real main window, off-screen
// (QT_QPA_PLATFORM=offscreen), driven with QTest's keys and mouse, in the
// German short date format dd.MM.yyyy.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "datepicker.h"
#include "datetime.h"
#include "monthsheet.h"
#include "uquendar.h"

using namespace quendar;

namespace {

// Prints dates in failure messages.
std::string str(QDate date) { return date.toString(Qt::ISODate).toStdString(); }

class Navigation : public ::testing::Test {
protected:
    TForm1 form;
    QLineEdit* edit = form.mc1->findChild<QLineEdit*>();

    void SetUp() override {
        ASSERT_TRUE(edit);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_EQ(form.mc1->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    }

    void pick(QDate date) {
        form.mc1->setDate(date);
        ASSERT_EQ(form.mc1->date(), date);
    }

    // The month the sheet shows, by the title it was last drawn with.
    QString sheet_month() const { return form.Paintbox1->accessibleName(); }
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
    // {day}, {month}, {year} a click into that field of "dd.MM.yyyy", and
    // {Enter}, {Esc}, {Tab}, {Up} those keys.
    void play(const QString& script) {
        static const QRegularExpression token(QStringLiteral("\\{(\\w+)\\}|(.)"));
        for (const QRegularExpressionMatch& m : token.globalMatch(script)) {
            const QString name = m.captured(1);
            if (name.isEmpty()) {
                QTest::keyClicks(form.mc1, m.captured(2));
            } else if (name == QStringLiteral("A")) {
                QTest::keyClick(form.mc1, Qt::Key_A, Qt::ControlModifier);
            } else if (name == QStringLiteral("day")) {
                click_text(1);
            } else if (name == QStringLiteral("month")) {
                click_text(4);
            } else if (name == QStringLiteral("year")) {
                click_text(8);
            } else if (name == QStringLiteral("Enter")) {
                QTest::keyClick(form.mc1, Qt::Key_Return);
            } else if (name == QStringLiteral("Esc")) {
                QTest::keyClick(form.mc1, Qt::Key_Escape);
            } else if (name == QStringLiteral("Tab")) {
                QTest::keyClick(form.mc1, Qt::Key_Tab);
            } else if (name == QStringLiteral("Up")) {
                QTest::keyClick(form.mc1, Qt::Key_Up);
            } else {
                ADD_FAILURE() << "unknown step " << name.toStdString();
            }
        }
    }

    void wheel(int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        const QPointF at(400, 300);
        QWheelEvent event(at, form.Paintbox1->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(form.Paintbox1, &event);
    }

    // Pixels of the picker that are drawn in the red of a wrong date.
    int red_pixels() {
        const QImage image = form.mc1->grab().toImage();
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
        QTest::keyClick(form.mc1, c.key, c.modifiers);
        EXPECT_EQ(str(form.mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
        EXPECT_EQ(edit->text(), c.expected.toString(QStringLiteral("dd.MM.yyyy")));
    }
    EXPECT_TRUE(form.mc1->hasFocus());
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
        EXPECT_EQ(str(form.mc1->date()), str(c.expected));
    }
    pick(QDate(9999, 12, 31));
    play(QStringLiteral("{day}{Up}"));
    EXPECT_EQ(str(form.mc1->date()), "9999-12-31");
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
        EXPECT_EQ(str(form.mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
    }

    // A plain mouse wheel (no phases); the kinetic scrolling after a
    // touchpad flick moves nothing.
    pick(QDate(2025, 1, 15));
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(str(form.mc1->date()), "2025-03-15");
    for (int i = 0; i < 20; ++i) wheel(-120, Qt::ScrollMomentum);
    EXPECT_EQ(str(form.mc1->date()), "2025-03-15");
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
        QTest::mousePress(form.Paintbox1, Qt::LeftButton, {}, cell_centre(c.press_cell));
        QTest::mouseRelease(form.Paintbox1, Qt::LeftButton, {}, cell_centre(c.release_cell));
        EXPECT_EQ(str(form.mc1->date()), str(c.expected));
    }
    // Outside the grid.
    pick(QDate(2000, 1, 15));
    QTest::mouseClick(form.Paintbox1, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(str(form.mc1->date()), "2000-01-15");
    EXPECT_TRUE(form.mc1->hasFocus());
}

TEST_F(Navigation, HeuteReturnsToTodayByClickAndAltH) {
    QPushButton* heute = form.button1;
    EXPECT_EQ(heute->text(), QStringLiteral("&Heute"));
    EXPECT_EQ(heute->parentWidget(), form.Panel1);
    EXPECT_EQ(heute->geometry().topLeft(), QPoint(321, 8));
    EXPECT_EQ(heute->height(), 24);
    EXPECT_GE(heute->width(), QFontMetrics(heute->font()).horizontalAdvance(QStringLiteral("Heute")));
    EXPECT_LE(heute->geometry().right(), 391);  // the rest of the panel is for other things
    EXPECT_TRUE(heute->isFlat());
    EXPECT_EQ(heute->focusPolicy(), Qt::NoFocus);

    const QDate today = to_qdate(Date());
    pick(QDate(2003, 12, 5));
    QTest::mouseClick(heute, Qt::LeftButton);
    EXPECT_EQ(str(form.mc1->date()), str(today));
    EXPECT_EQ(sheet_month(), title_of(today));
    EXPECT_TRUE(form.mc1->hasFocus());

    pick(QDate(2003, 12, 5));
    QTest::keyClick(form.mc1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.mc1->date() == today; })) << str(form.mc1->date());
    EXPECT_TRUE(form.mc1->hasFocus());
}

TEST_F(Navigation, TheDropDownCalendarStartsItsWeeksOnSunday) {
    ASSERT_EQ(QLocale().firstDayOfWeek(), Qt::Monday);  // German
    pick(QDate(2025, 4, 15));
    QTest::mouseClick(form.mc1, Qt::LeftButton, {}, QPoint(form.mc1->width() - 8, form.mc1->height() / 2));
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
    EXPECT_EQ(str(form.mc1->date()), "2025-06-07");
    EXPECT_FALSE(QApplication::activePopupWidget());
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

TEST_F(Navigation, TypedDatesLandAsTyped) {
    struct Case {
        const char* script;
        QDate expected;  // the picker's date afterwards
        const char* text;
        bool wrong;  // shown as no date
    };
    const QDate start(2025, 4, 15);  // April has 30 days
    for (const Case& c : std::vector<Case>{
             // Whole dates over the whole text.
             {"{A}31.01.2031", QDate(2031, 1, 31), "31.01.2031", false},
             {"{A}31.05.2025", QDate(2025, 5, 31), "31.05.2025", false},
             {"{A}31012031", QDate(2031, 1, 31), "31.01.2031", false},
             {"{A}1.1.2031{Enter}", QDate(2031, 1, 1), "01.01.2031", false},
             {"{A}14.09.1752", QDate(1752, 9, 14), "14.09.1752", false},
             {"{A}31.12.9999", QDate(9999, 12, 31), "31.12.9999", false},
             // Single fields after a click.  A day that the month lacks waits
             // for the month; a month that may take a second digit waits too.
             {"{day}31", start, "31.04.2025", true},
             {"{day}3105", QDate(2025, 5, 31), "31.05.2025", false},
             {"{day}405", QDate(2025, 5, 4), "4.05.2025", false},
             {"{month}1", start, "15.1.2025", false},
             {"{month}1{Enter}", QDate(2025, 1, 15), "15.01.2025", false},
             {"{month}12", QDate(2025, 12, 15), "15.12.2025", false},
             {"{month}1{year}2026", QDate(2026, 1, 15), "15.01.2026", false},
             {"{year}2031", QDate(2031, 4, 15), "15.04.2031", false},
             {"{day}{Tab}06", QDate(2025, 6, 15), "15.06.2025", false},
             {"{day}.06", QDate(2025, 6, 15), "15.06.2025", false},
             // No such date: shown, never taken, and nothing is clamped.
             {"{A}31.02.2031", start, "31.02.2031", true},
             {"{A}31.02.2031{Enter}", start, "31.02.2031", true},
             {"{A}29.02.2031", start, "29.02.2031", true},
             {"{A}31.02", start, "31.02", true},
             {"{day}00", start, "00.04.2025", true},
             {"{year}1700", start, "15.04.1700", true},
             {"{A}13.09.1752", start, "13.09.1752", true},
             {"{A}31.0{Enter}", start, "31.0", true},
             {"{A}31.02.2031{Esc}", start, "15.04.2025", false},
             {"{A}31.02.2031{Enter}{day}28", QDate(2031, 2, 28), "28.02.2031", false},
             {"{A}31.0", start, "31.0", false},  // still being typed
         }) {
        SCOPED_TRACE(c.script);
        pick(start);
        play(QString::fromUtf8(c.script));
        EXPECT_EQ(str(form.mc1->date()), str(c.expected));
        EXPECT_EQ(sheet_month(), title_of(c.expected));
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(form.mc1->shows_wrong_date(), c.wrong);
        QTest::keyClick(form.mc1, Qt::Key_Escape);  // leave no text behind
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
    EXPECT_EQ(str(form.mc1->date()), "2031-03-31");
    EXPECT_EQ(red_pixels(), 0);
    EXPECT_TRUE(edit->toolTip().isEmpty());
}

TEST_F(Navigation, LeavingTheFieldTakesADateAndDropsTheRest) {
    pick(QDate(2025, 4, 15));
    play(QStringLiteral("{month}1"));
    form.mc1->clearFocus();
    EXPECT_EQ(str(form.mc1->date()), "2025-01-15");
    EXPECT_EQ(edit->text(), QStringLiteral("15.01.2025"));

    form.mc1->setFocus();
    play(QStringLiteral("{day}31"));
    form.mc1->clearFocus();
    EXPECT_EQ(str(form.mc1->date()), "2025-01-31");

    form.mc1->setFocus();
    play(QStringLiteral("{A}31.02.2031"));
    form.mc1->clearFocus();
    EXPECT_EQ(str(form.mc1->date()), "2025-01-31");
    EXPECT_EQ(edit->text(), QStringLiteral("31.01.2025"));
    EXPECT_FALSE(form.mc1->shows_wrong_date());
}

TEST_F(Navigation, AFormatWithMonthNamesIsLeftToQDateEdit) {
    form.mc1->setDisplayFormat(QStringLiteral("d. MMMM yyyy"));
    pick(QDate(2025, 4, 15));
    click_text(edit->text().size());  // the year
    QTest::keyClick(form.mc1, Qt::Key_Up);
    EXPECT_EQ(str(form.mc1->date()), "2026-04-15");
    click_text(0);  // the day
    QTest::keyClick(form.mc1, Qt::Key_Up);
    EXPECT_EQ(str(form.mc1->date()), "2026-04-16");
    QTest::keyClick(form.mc1, Qt::Key_PageDown);
    EXPECT_EQ(str(form.mc1->date()), "2026-05-16");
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
             {"d MMM yyyy", false, {}, {}},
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
