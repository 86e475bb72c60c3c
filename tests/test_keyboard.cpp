// The window from the keyboard and what a screen reader hears of it,
// off-screen: the keys of the month sheet, the Tab chain, the focus ring
// drawn over the kept sheet, and the accessibility events of a moved day and
// a new month.  Any warning Qt prints fails the test.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QMenu>
#include <QContextMenuEvent>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picker/datepicker.h"
#include "model/germantexts.h"
#include "sheet/monthsheet.h"
#include "sheet_test_support.h"
#include "moon.h"
#include "sheet/phaseline.h"
#include "qt_test_support.h"
#include "accessibility/sheetaccessible.h"
#include "input/keyboardnavigation.h"
#include "place/place.h"
#include "window/uquendar.h"

using namespace quendar;

void PrintTo(const QDate& date, std::ostream* os) { *os << date.toString(Qt::ISODate).toStdString(); }

namespace {

const QDate first_date(1752, 9, 14), last_date(9999, 12, 31);
const QTimeZone berlin("Europe/Berlin");
constexpr int patience_ms = 120000;

// --- the key table -----------------------------------------------------------

TEST(SheetKeyTable, StepsCrossMonthsAndYearsAndStopAtTheRangesEnds) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    struct Case {
        QDate from;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QDate> to;
    };
    const std::vector<Case> cases{
        // Days and weeks, across month and year ends.
        {{2026, 12, 15}, Qt::Key_Right, none, QDate(2026, 12, 16)},
        {{2026, 12, 31}, Qt::Key_Right, none, QDate(2027, 1, 1)},
        {{2027, 1, 1}, Qt::Key_Left, none, QDate(2026, 12, 31)},
        {{2024, 3, 1}, Qt::Key_Left, none, QDate(2024, 2, 29)},
        {{2026, 12, 29}, Qt::Key_Down, none, QDate(2027, 1, 5)},
        {{2027, 1, 5}, Qt::Key_Up, none, QDate(2026, 12, 29)},
        {{2026, 12, 15}, Qt::Key_Up, Qt::KeypadModifier, QDate(2026, 12, 8)},
        // The month's first and last day.
        {{2026, 12, 15}, Qt::Key_Home, none, QDate(2026, 12, 1)},
        {{2024, 2, 10}, Qt::Key_End, none, QDate(2024, 2, 29)},
        {{2023, 2, 10}, Qt::Key_End, none, QDate(2023, 2, 28)},
        // Months and years as the picker steps them.
        {{2027, 1, 31}, Qt::Key_PageDown, none, QDate(2027, 2, 28)},
        {{2027, 3, 31}, Qt::Key_PageUp, none, QDate(2027, 2, 28)},
        {{2024, 2, 29}, Qt::Key_PageDown, ctrl, QDate(2025, 2, 28)},
        {{2026, 12, 15}, Qt::Key_PageUp, ctrl, QDate(2025, 12, 15)},
        // Harmless keys: the date stays.
        {{2026, 12, 15}, Qt::Key_Return, none, QDate(2026, 12, 15)},
        {{2026, 12, 15}, Qt::Key_Enter, Qt::KeypadModifier, QDate(2026, 12, 15)},
        {{2026, 12, 15}, Qt::Key_Space, none, QDate(2026, 12, 15)},
        // The first day of the range: nothing earlier.
        {first_date, Qt::Key_Left, none, first_date},
        {first_date, Qt::Key_Up, none, first_date},
        {{1752, 9, 20}, Qt::Key_Up, none, first_date},
        {{1752, 9, 30}, Qt::Key_Home, none, first_date},
        {{1752, 10, 10}, Qt::Key_PageUp, none, first_date},
        {{1753, 9, 1}, Qt::Key_PageUp, ctrl, first_date},
        {{1753, 3, 1}, Qt::Key_PageUp, ctrl, QDate(1753, 3, 1)},  // no day of March 1752
        {first_date, Qt::Key_PageUp, none, first_date},
        {first_date, Qt::Key_Right, none, QDate(1752, 9, 15)},
        // The last.
        {last_date, Qt::Key_Right, none, last_date},
        {last_date, Qt::Key_Down, none, last_date},
        {{9999, 12, 28}, Qt::Key_Down, none, last_date},
        {{9999, 12, 1}, Qt::Key_End, none, last_date},
        {last_date, Qt::Key_PageDown, none, last_date},
        {{9999, 3, 1}, Qt::Key_PageDown, ctrl, QDate(9999, 3, 1)},
        {{9999, 11, 30}, Qt::Key_PageDown, none, QDate(9999, 12, 30)},
        // Not the sheet's keys: left to the window.
        {{2026, 12, 15}, Qt::Key_Right, Qt::ShiftModifier, std::nullopt},
        {{2026, 12, 15}, Qt::Key_Right, ctrl, std::nullopt},
        {{2026, 12, 15}, Qt::Key_H, Qt::AltModifier, std::nullopt},
        {{2026, 12, 15}, Qt::Key_Tab, none, std::nullopt},
        {{2026, 12, 15}, Qt::Key_1, none, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheet_key_target(c.from, c.key, c.modifiers, first_date, last_date), c.to)
            << c.from.toString(Qt::ISODate).toStdString() << " key " << std::hex << c.key << " modifiers "
            << c.modifiers.toInt();
    }
}

// --- the window --------------------------------------------------------------

class Keyboard : public ::testing::Test {
protected:
    TForm1 form;

    void SetUp() override {
        parts(form).set_time_zone(berlin);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, patience_ms));
    }
    void TearDown() override { observe_accessibility_events({}); }

    void pick(QDate date) {
        parts(form).mc1->setDate(date);
        ASSERT_EQ(parts(form).mc1->date(), date);
    }
    // A key as the user presses it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
    }
    void focus_sheet() {
        parts(form).Paintbox1->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(parts(form).Paintbox1->hasFocus()) << QApplication::focusWidget()->metaObject()->className();
    }

    QImage client() {
        return form.screen()->grabWindow(form.winId(), 0, 0, 865, 581).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage sheet_of(QDate date) {
        return test::month_sheet_of(QSize(865, 581), 1.0, to_datetime(date), parts(form).image1->Picture(),
                                   [](TDateTime t) { return moon_age(t); });
    }
    bool shows(const std::function<bool(const QImage&)>& as_expected) {
        return QTest::qWaitFor([&] { return as_expected(client()); }, patience_ms);
    }
    QRect cell_of(QDate date) const {
        const int cell = first_cell_index(date.dayOfWeek() % 7 + 1, date.day()) + date.day() - 1;
        return SheetGeometry(QSize(865, 581)).cell(cell % 7, cell / 7);
    }
};

TEST_F(Keyboard, TabGoesFromThePickerToTheSheetAndThePhasesAndBack) {
    pick(QDate(2026, 12, 15));
    parts(form).mc1->setFocus(Qt::TabFocusReason);  // the day field
    const QList<PhaseEntry*> entries = parts(form).phases1->entries();
    ASSERT_EQ(entries.size(), 5);  // two new moons
    // Tab walks the picker's three fields first.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_TRUE(parts(form).mc1->hasFocus());
    press(Qt::Key_Tab);
    EXPECT_TRUE(parts(form).Paintbox1->hasFocus());
    for (PhaseEntry* entry : entries) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(entry->hasFocus()) << entry->text().toStdString();
    }
    press(Qt::Key_Tab);
    EXPECT_TRUE(parts(form).mc1->hasFocus());
    EXPECT_EQ(parts(form).mc1->lineEdit()->selectedText(), QStringLiteral("15"));

    // Shift+Tab: back from the first entry to the sheet, and from the sheet
    // into the picker's year.
    entries.front()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(parts(form).Paintbox1->hasFocus());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(parts(form).mc1->hasFocus());
    EXPECT_EQ(parts(form).mc1->lineEdit()->selectedText(), QStringLiteral("2026"));

    // A click on a day picks it and leaves the focus where it was.
    const QRect cell = cell_of(QDate(2026, 12, 24));
    QTest::mouseClick(parts(form).Paintbox1, Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(parts(form).mc1->date(), QDate(2026, 12, 24));
    EXPECT_TRUE(parts(form).mc1->hasFocus());

    // Nothing else takes the focus; "Heute" is pressed with Alt+H, which
    // works from the sheet too, and says so to screen readers.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || parts(form).mc1->isAncestorOf(w)) continue;
        EXPECT_TRUE(w == parts(form).mc1 || w == parts(form).Paintbox1 || qobject_cast<PhaseEntry*>(w))
            << w->metaObject()->className();
    }
    QAccessibleInterface* heute = QAccessible::queryAccessibleInterface(parts(form).button1);
    ASSERT_NE(heute, nullptr);
    EXPECT_EQ(heute->text(QAccessible::Name), QStringLiteral("Heute"));
    EXPECT_TRUE(heute->text(QAccessible::Description).contains(QStringLiteral("Alt+H")));
    ASSERT_NE(heute->actionInterface(), nullptr);
    EXPECT_EQ(heute->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QStringLiteral("Alt+H")});
    pick(QDate(2003, 12, 5));
    focus_sheet();
    press(Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return parts(form).mc1->date() == to_qdate(Date()); }, patience_ms));
}

TEST_F(Keyboard, KeysInTheSheetMoveThePickersDate) {
    pick(QDate(2026, 12, 30));
    focus_sheet();
    QSignalSpy changes(parts(form).mc1, &DatePicker::dateChanged);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QDate after;
    };
    for (const Step& step : std::vector<Step>{{Qt::Key_Right, Qt::NoModifier, {2026, 12, 31}},
                                              {Qt::Key_Right, Qt::NoModifier, {2027, 1, 1}},
                                              {Qt::Key_Up, Qt::NoModifier, {2026, 12, 25}},
                                              {Qt::Key_End, Qt::NoModifier, {2026, 12, 31}},
                                              {Qt::Key_PageDown, Qt::NoModifier, {2027, 1, 31}},
                                              {Qt::Key_PageDown, Qt::NoModifier, {2027, 2, 28}},
                                              {Qt::Key_PageUp, Qt::ControlModifier, {2026, 2, 28}},
                                              {Qt::Key_Home, Qt::NoModifier, {2026, 2, 1}},
                                              {Qt::Key_Down, Qt::NoModifier, {2026, 2, 8}}}) {
        press(step.key, step.modifiers);
        EXPECT_EQ(parts(form).mc1->date(), step.after);
        EXPECT_EQ(parts(form).model()->date(), step.after);
        EXPECT_EQ(parts(form).mc1->lineEdit()->text(), step.after.toString(QStringLiteral("dd.MM.yyyy")));
    }
    EXPECT_EQ(changes.size(), 9);
    EXPECT_EQ(parts(form).Paintbox1->accessibleName(), QStringLiteral("Februar 2026"));
    // Enter and Space do nothing; nor do keys that are not the sheet's.
    changes.clear();
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    press(Qt::Key_5);
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(parts(form).Paintbox1->hasFocus());
    // The ends of the range hold.
    pick(first_date);
    press(Qt::Key_Left);
    press(Qt::Key_PageUp);
    EXPECT_EQ(parts(form).mc1->date(), first_date);
    pick(last_date);
    press(Qt::Key_Down);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(parts(form).mc1->date(), last_date);
}

// The ring is painted over the kept sheet: it is there only while the sheet
// has the focus, moves with the day without composing the sheet anew, and
// leaves the sheet as it was when the focus goes.
// Shift+F10 and the Menu key open the context menu by keyboard: in the sheet
// at the picked day (its menu: "Ort wählen…", "Mondphasen exportieren…"), in
// the picker its line edit's menu.
TEST_F(Keyboard, ShiftF10AndTheMenuKeyOpenTheContextMenuAtTheFocus) {
    pick(QDate(2026, 12, 20));
    struct Opened {
        QStringList actions;
        QPoint at;
    };
    // Opens a menu by what, then reads and closes the menu that pops up.
    const auto open_by = [&](const std::function<void()>& what) {
        Opened opened;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    if (!action->isSeparator()) opened.actions << action->text();
                opened.at = menu->pos();
                menu->close();
            }
        });
        what();
        test::wait_until([] { return QApplication::activePopupWidget() == nullptr; });
        return opened;
    };
    focus_sheet();
    QWidget* sheet = parts(form).Paintbox1;
    // The cell of the 20th (a Sunday, left enough for the whole menu to
    // open there on the test's screen).
    const MonthGrid grid(QDate(2026, 12, 1));
    const int cell = grid.cell_of(20);
    const QPoint day = sheet->mapToGlobal(
        SheetGeometry(sheet->size()).cell(MonthGrid::column(cell), MonthGrid::row(cell)).center());
    const QStringList sheet_menu{QStringLiteral("&Ort wählen…"), QStringLiteral("Mondphasen &exportieren…"),
                                 QStringLiteral("Am &Himmel…"), QStringLiteral("&Drucken…")};
    Opened by_shift_f10 = open_by([&] { press(Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_EQ(by_shift_f10.actions, sheet_menu);
    EXPECT_EQ(by_shift_f10.at, day);
    Opened by_menu_key = open_by([&] {
        QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, sheet->rect().center(),
                                   sheet->mapToGlobal(sheet->rect().center()));
        QApplication::sendEvent(sheet, &menu_key);
    });
    EXPECT_EQ(by_menu_key.actions, sheet_menu);
    EXPECT_EQ(by_menu_key.at, day);
    // In the picker: the line edit's own menu.
    parts(form).mc1->setFocus(Qt::TabFocusReason);
    const Opened in_picker = open_by([&] { press(Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_TRUE(in_picker.actions.filter(QStringLiteral("Einfügen")).size() == 1 ||
                in_picker.actions.filter(QStringLiteral("Paste")).size() == 1)
        << in_picker.actions.join(QLatin1Char('|')).toStdString();
}

TEST_F(Keyboard, TheFocusRingFramesThePickedDayOnlyWithFocus) {
    int asked = 0;
    parts(form).set_age_function([&](TDateTime t) {
        ++asked;
        return moon_age(t);
    });
    pick(QDate(2026, 12, 15));
    const QImage plain = sheet_of(QDate(2026, 12, 15));
    ASSERT_TRUE(shows([&](const QImage& shown) { return shown == plain; }));

    // Inside the cell of the 15th, one pixel off the grid lines: amber, two
    // pixels wide, then a black line; the pixels outside the cell untouched.
    const QRgb amber = qRgb(255, 196, 0);
    const auto ringed = [&](const QImage& shown, QDate day) {
        const QRect cell = cell_of(day);
        const QRect ring = cell.adjusted(2, 2, -2, -2);
        for (const QPoint p : {ring.topLeft(), ring.bottomRight(), QPoint(ring.center().x(), ring.top() + 1),
                               QPoint(ring.left() + 1, ring.center().y()), QPoint(ring.right(), ring.center().y())})
            if (shown.pixel(p) != amber) return false;
        return shown.pixel(ring.topLeft() + QPoint(2, 2)) == qRgb(0, 0, 0) &&
               shown.pixel(cell.topLeft()) == plain.pixel(cell.topLeft()) &&
               shown.pixel(cell.topLeft() + QPoint(1, 1)) == plain.pixel(cell.topLeft() + QPoint(1, 1));
    };
    const auto only_in = [&](const QImage& shown, QDate day) {
        const QRect cell = cell_of(day).adjusted(1, 1, -1, -1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!cell.contains(x, y) && shown.pixel(x, y) != plain.pixel(x, y)) return false;
        return true;
    };
    focus_sheet();
    ASSERT_TRUE(shows([&](const QImage& shown) { return ringed(shown, QDate(2026, 12, 15)); }));
    EXPECT_TRUE(only_in(client(), QDate(2026, 12, 15)));

    // The day moves within the month: the ring follows, nothing is computed.
    asked = 0;
    press(Qt::Key_Right);
    ASSERT_TRUE(shows([&](const QImage& shown) { return ringed(shown, QDate(2026, 12, 16)); }));
    EXPECT_TRUE(only_in(client(), QDate(2026, 12, 16)));
    EXPECT_EQ(asked, 0);

    // Without the focus the sheet is the plain one again.
    parts(form).mc1->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(shows([&](const QImage& shown) { return shown == plain; }));
    EXPECT_EQ(asked, 0);
}

// --- what a screen reader hears ---------------------------------------------

struct Heard {
    QAccessible::Event type;
    QObject* object;  // the widget, or null for a day
    QString name;
    QString description;
    bool selected;

    bool is(QAccessible::Event t, const QString& start) const { return type == t && name.startsWith(start); }
};

class Hearing : public Keyboard {
protected:
    std::vector<Heard> heard;

    void listen() {
        observe_accessibility_events([this](QAccessibleEvent* event) {
            QAccessibleInterface* about = event->accessibleInterface();
            bool selected = false;
            if (event->type() == QAccessible::StateChanged)
                selected = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().selected;
            heard.push_back({event->type(), event->object(), about ? about->text(QAccessible::Name) : QString(),
                             about ? about->text(QAccessible::Description) : QString(), selected});
        });
    }
    std::vector<Heard> of(QAccessible::Event type) const {
        std::vector<Heard> found;
        std::copy_if(heard.begin(), heard.end(), std::back_inserter(found),
                     [&](const Heard& h) { return h.type == type; });
        return found;
    }
    // The list of the shown month, the one child of the sheet.
    QAccessibleInterface* month() { return QAccessible::queryAccessibleInterface(parts(form).Paintbox1)->child(0); }
    QAccessibleInterface* day(int n) { return month()->child(n - 1); }
};

TEST_F(Hearing, AMovedDayIsFocusedAndSelected) {
    listen();
    pick(QDate(2026, 12, 15));
    heard.clear();
    focus_sheet();
    // After Qt has named the sheet as focused, the sheet names the day.
    QTest::qWait(0);
    ASSERT_EQ(of(QAccessible::Focus).size(), 1u);
    EXPECT_TRUE(of(QAccessible::Focus)[0].name.startsWith(QStringLiteral("Dienstag, 15. Dezember 2026")));
    EXPECT_TRUE(day(15)->state().selected && day(15)->state().focused);

    heard.clear();
    press(Qt::Key_Right);
    ASSERT_EQ(of(QAccessible::Focus).size(), 1u);
    EXPECT_TRUE(of(QAccessible::Focus)[0].name.startsWith(QStringLiteral("Mittwoch, 16. Dezember 2026. ")));
    // Nothing of the picker changes but its text: a new selection in it
    // would be read, though it has not the focus.
    EXPECT_FALSE(parts(form).mc1->lineEdit()->hasSelectedText());
    const std::vector<Heard> states = of(QAccessible::StateChanged);
    ASSERT_EQ(states.size(), 2u);  // the 15th and the 16th: selection
    EXPECT_TRUE(states[0].selected && states[0].name.startsWith(QStringLiteral("Dienstag, 15.")));
    EXPECT_TRUE(states[1].selected && states[1].name.startsWith(QStringLiteral("Mittwoch, 16.")));
    EXPECT_FALSE(day(15)->state().selected || day(15)->state().focused);
    EXPECT_TRUE(day(16)->state().selectable && day(16)->state().selected && day(16)->state().focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(parts(form).Paintbox1)->focusChild(), day(16));

    // A new month from the sheet: its list comes, and its day, another
    // object than the day before, is focused; a reader reads the list's
    // name, the new title, with it.
    QAccessibleInterface* december16 = day(16);
    heard.clear();
    press(Qt::Key_PageDown);
    ASSERT_EQ(of(QAccessible::ObjectCreated).size(), 1u);
    EXPECT_EQ(of(QAccessible::ObjectCreated)[0].name, QStringLiteral("Januar 2027"));
    ASSERT_EQ(of(QAccessible::Focus).size(), 1u);
    EXPECT_TRUE(of(QAccessible::Focus)[0].name.startsWith(QStringLiteral("Samstag, 16. Januar 2027. ")));
    EXPECT_NE(day(16), december16);
    EXPECT_EQ(day(16)->parent(), month());
    EXPECT_EQ(month()->text(QAccessible::Name), QStringLiteral("Januar 2027"));
    EXPECT_TRUE(day(16)->state().focused);
    EXPECT_FALSE(december16->state().focused || december16->state().selected);
    press(Qt::Key_End);
    EXPECT_TRUE(of(QAccessible::Focus).back().name.startsWith(QStringLiteral("Sonntag, 31. Januar 2027. ")));

    // Without the focus the day stays selected, and is not focused.
    parts(form).mc1->setFocus(Qt::OtherFocusReason);
    heard.clear();
    QTest::qWait(0);
    EXPECT_TRUE(day(31)->state().selected);
    EXPECT_FALSE(day(31)->state().focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(parts(form).Paintbox1)->focusChild(), nullptr);
    press(Qt::Key_PageUp);  // in the picker
    EXPECT_TRUE(of(QAccessible::Focus).empty());
}

TEST(MonthAnnouncement, TitleAndThePhasesOnTheClock) {
    const auto phase = [](Quarter q, int y, int m, int d, int h, int min) {
        return LocalPhase{q, QDateTime(QDate(y, m, d), QTime(h, min), berlin)};
    };
    EXPECT_EQ(month_announcement(QStringLiteral("Januar 2027"),
                                 {phase(Quarter::NewMoon, 2027, 1, 7, 21, 24), phase(Quarter::FirstQuarter, 2027, 1, 15, 21, 34),
                                  phase(Quarter::FullMoon, 2027, 1, 22, 13, 17)})
                  .toStdString(),
              "Januar 2027. Neumond 7. Januar 21:24, Erstes Viertel 15. Januar 21:34, Vollmond 22. Januar 13:17.");
    EXPECT_EQ(month_announcement(QStringLiteral("März 2300"), {phase(Quarter::LastQuarter, 2300, 3, 2, 4, 0)}).toStdString(),
              "März 2300. Letztes Viertel 2. März.");
    EXPECT_EQ(month_announcement(QStringLiteral("Mai 2000"), {}).toStdString(), "Mai 2000.");
}

// The day texts as read aloud: sentences, without "·" (Orca reads it as
// "Mittelpunkt"), parentheses or the hyphen of "-untergang".
TEST(SpokenText, LinesBecomeSentencesAndSymbolsCommas) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Donnerstag, 24. Dezember 2026 · Vollmond um 02:28 MEZ\n"
                        "Vollmond · Mondalter 15,3 Tage (12 Uhr)\n"
                        "zu 100 % beleuchtet · 356.672 km entfernt\n"
                        "Monduntergang 09:08 (NW) · Mondaufgang 16:03 (NO) (Berlin, MEZ)"),
         QStringLiteral("Donnerstag, 24. Dezember 2026, Vollmond um 02:28 MEZ. "
                        "Vollmond, Mondalter 15,3 Tage, 12 Uhr. "
                        "Zu 100 % beleuchtet, 356.672 km entfernt. "
                        "Monduntergang 09:08, NW, Mondaufgang 16:03, NO, Berlin, MEZ.")},
        {QStringLiteral("Abnehmende Sichel · Mondalter 27,0 Tage (12 Uhr TT, auf der Uhr 2,5 Tage früher)"),
         QStringLiteral("Abnehmende Sichel, Mondalter 27,0 Tage, 12 Uhr TT, auf der Uhr 2,5 Tage früher.")},
        {QStringLiteral("Mondaufgang und -untergang ohne Uhrzeit (Berlin)"),
         QStringLiteral("Mondaufgang und Monduntergang ohne Uhrzeit, Berlin.")},
        {QStringLiteral("Mondaufgang und -untergang: einen Ort wählen mit Alt+O"),
         QStringLiteral("Mondaufgang und Monduntergang: einen Ort wählen mit Alt+O.")},
        {QStringLiteral("Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT) und die Bahn des Mondes"),
         QStringLiteral("Ohne Uhrzeit: So weit voraus sind die Erdrotation, Delta T, und die Bahn des Mondes.")},
        {QStringLiteral("Partielle Sonnenfinsternis, Maximum um 18:08 MESZ (Größe 0,87), tief im Westen"),
         QStringLiteral("Partielle Sonnenfinsternis, Maximum um 18:08 MESZ, Größe 0,87, tief im Westen.")},
        {QStringLiteral("Mai 2000."), QStringLiteral("Mai 2000.")},
        {QString(), QString()},
    };
    for (const auto& [shown, spoken] : cases) EXPECT_EQ(spoken_text(shown).toStdString(), spoken.toStdString());
}

// A new month is announced by a notification that is shown: once per
// month, after the picker has settled, however the month came from the
// picker or the wheel (a key, a typed date, a burst of wheel steps); the
// picker describes the month it shows.
TEST_F(Hearing, ANewMonthFromThePickerIsAnnouncedOnce) {
    pick(QDate(2026, 12, 15));
    QTest::qWait(0);
    parts(form).mc1->setFocus(Qt::OtherFocusReason);
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(parts(form).mc1);
    EXPECT_EQ(picker->text(QAccessible::Description),
              month_announcement(QStringLiteral("Dezember 2026"), parts(form).model()->phases()));
    listen();
    const auto said = [&] {
        std::vector<Heard> shown = of(QAccessible::ObjectShow);
        for (const Heard& h : shown)
            EXPECT_EQ(QAccessible::queryAccessibleInterface(h.object)->role(), QAccessible::Notification);
        return shown;
    };

    press(Qt::Key_PageDown);
    EXPECT_TRUE(said().empty());  // not yet: once the picker has settled
    QTest::qWait(0);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(said()[0].name.startsWith(QStringLiteral("Januar 2027. Neumond 7. Januar "))) << said()[0].name.toStdString();
    EXPECT_EQ(said()[0].name, month_announcement(QStringLiteral("Januar 2027"), parts(form).model()->phases()));
    EXPECT_EQ(picker->text(QAccessible::Description), said()[0].name);
    EXPECT_EQ(of(QAccessible::Focus).size(), 0u);
    auto* notification = qobject_cast<QWidget*>(said()[0].object);
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->size().isEmpty());

    // A typed date: nothing while it is typed, once when it is taken.
    heard.clear();
    QTest::keyClick(parts(form).mc1, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("15.03.2027")) {
        QTest::keyClicks(parts(form).mc1, QString(c));
        QTest::qWait(0);
    }
    ASSERT_EQ(parts(form).mc1->date(), QDate(2027, 3, 15));
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(said()[0].name.startsWith(QStringLiteral("März 2027. "))) << said()[0].name.toStdString();

    // A day of the same month, and a burst of wheel steps, ten months on.
    heard.clear();
    pick(QDate(2027, 3, 16));
    for (int notch = 0; notch < 10; ++notch) {
        const QPointF at(400, 300);
        QWheelEvent wheel(at, parts(form).Paintbox1->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(parts(form).Paintbox1, &wheel);
    }
    QTest::qWait(0);
    QTest::qWait(0);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(said()[0].name.startsWith(QStringLiteral("Januar 2028. "))) << said()[0].name.toStdString();

    // In the focused sheet the new month's list and day are read instead;
    // the announcement of the month before is taken back.
    QPointer<QObject> january = said()[0].object;
    ASSERT_TRUE(january);
    heard.clear();
    focus_sheet();
    QTest::qWait(0);
    heard.clear();
    press(Qt::Key_PageDown);
    QTest::qWait(0);
    EXPECT_TRUE(said().empty());
    EXPECT_FALSE(january);
    const std::vector<Heard> focus = of(QAccessible::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_TRUE(focus[0].name.startsWith(QStringLiteral("Mittwoch, 16. Februar 2028. ")));
    EXPECT_EQ(month()->text(QAccessible::Name), QStringLiteral("Februar 2028"));

    // A place picked is confirmed, and so is the way back to the zone's
    // place; the month, the same, is not announced again.
    heard.clear();
    parts(form).pick_place(Place{QStringLiteral("Wien"), QStringLiteral("Wien, Österreich"), {48.20849, 16.37208},
                          QTimeZone("Europe/Vienna"), Place::Origin::Picked});
    QTest::qWait(0);
    const std::vector<Heard> picked = said();
    heard.clear();
    parts(form).use_zone_place();  // also removes the setting that the pick wrote
    QTest::qWait(0);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].name, QStringLiteral("Ort: Wien, Österreich"));
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(said()[0].name.startsWith(QStringLiteral("Ort: Berlin"))) << said()[0].name.toStdString();

    // A text not taken yet is described by what is wrong with it.
    parts(form).mc1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(parts(form).mc1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(parts(form).mc1, QStringLiteral("31.02."));
    EXPECT_TRUE(picker->text(QAccessible::Description).startsWith(QStringLiteral("Den 31.02.")))
        << picker->text(QAccessible::Description).toStdString();
}

// The phase line's entries are read one by one, by their full texts, and a
// new month keeps the focus in the line.
TEST_F(Hearing, ThePhaseEntriesAreFocusedOneByOne) {
    pick(QDate(2026, 12, 15));
    const QList<PhaseEntry*> entries = parts(form).phases1->entries();
    ASSERT_EQ(entries.size(), 5);
    entries[2]->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(entries[2]);
    EXPECT_EQ(entry->role(), QAccessible::ListItem);
    EXPECT_TRUE(entry->state().focusable && entry->state().focused);
    EXPECT_EQ(entry->text(QAccessible::Name), spoken_text(entries[2]->full_text()));
    EXPECT_EQ(entry->text(QAccessible::Description), QString());  // else read twice

    parts(form).mc1->step_months(1);
    const QList<PhaseEntry*> now = parts(form).phases1->entries();
    ASSERT_GE(now.size(), 3);
    EXPECT_TRUE(now[2]->hasFocus());
    EXPECT_TRUE(now[2]->full_text().contains(QStringLiteral("Januar 2027")));
}

}  // namespace

int main(int argc, char** argv) { return quendar::test::run_german_widget_tests(argc, argv); }
