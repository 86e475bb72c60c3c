// "Am Himmel": the day's sky at the place (daysky.h) and its view
// (skyview.h), with the library's sky: the plot's curve and bands against
// the day's events, the cursor's keys, the offer of a place, and the view
// following the picked day.  The library itself is checked in test_skypos
// and its accuracy tests; the window end to end in e2e/test_skyview.sh.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "accessibility/sheetaccessible.h"
#include "model/compass.h"
#include "model/daysky.h"
#include "model/monthmodel.h"
#include "qt_test_support.h"
#include "sky/skyview.h"

using namespace quendar;

namespace {

Place city(const char* name, double latitude, double longitude, const char* zone) {
    return Place{QString::fromUtf8(name), QString::fromUtf8(name), GeoPoint{latitude, longitude},
                 QTimeZone(QByteArray(zone)), Place::Origin::Picked};
}

const Place berlin = city("Berlin", 52.52, 13.405, "Europe/Berlin");
const Place sydney = city("Sydney", -33.87, 151.21, "Australia/Sydney");
const Place longyearbyen = city("Longyearbyen", 78.22, 15.64, "Arctic/Longyearbyen");

DaySky day_sky(QDate date, const Place& place) {
    return compute_day_sky(date, place, library_sky_functions(), 14, 15.3L);
}

int index_of(const DaySky& sky, TDateTime tt) { return static_cast<int>(std::lround((tt - sky.from_tt) * 1440)); }

const MoonMark* first_mark(const DaySky& sky, MoonMark::Kind kind) {
    for (const MoonMark& mark : sky.moon)
        if (mark.kind == kind) return &mark;
    return nullptr;
}

// Berlin, 24 December 2026: the full moon rises in the north-east at dusk
// and culminates at about 01:06 on the 25th, 62 degrees high; in Sydney the
// same Moon culminates low in the north.  A midsummer day in Longyearbyen has
// no night; in 2250 nothing is given to the minute.
TEST(DaySky, BerlinFullMoonAtChristmas) {
    const DaySky sky = day_sky(QDate(2026, 12, 24), berlin);
    EXPECT_EQ(sky.samples.size(), 1441u);
    const MoonMark* rise = first_mark(sky, MoonMark::Kind::Rise);
    const MoonMark* top = first_mark(sky, MoonMark::Kind::Culmination);
    ASSERT_TRUE(rise && top);
    EXPECT_EQ(compass_point(rise->azimuth), QStringLiteral("NO"));
    EXPECT_EQ(sky.local(top->tt).date(), QDate(2026, 12, 25));
    EXPECT_NEAR(sky.local(top->tt).time().msecsSinceStartOfDay() / 60000.0, 66, 3);
    EXPECT_NEAR(static_cast<double>(top->altitude), 62, 1);
    // The curve's highest minute is the culmination, within the Moon's drift
    // in declination (a few minutes).
    const auto highest = std::max_element(sky.samples.begin(), sky.samples.end(),
                                          [](const SkySample& a, const SkySample& b) { return a.moon_altitude < b.moon_altitude; });
    EXPECT_NEAR(highest - sky.samples.begin(), index_of(sky, top->tt), 6);
    // A day after the full moon, near perigee, 62 degrees up: the place is
    // 5,600 km nearer the Moon than the Earth's centre.
    EXPECT_NEAR(static_cast<double>(sky.lit_fraction), 0.986, 0.002);
    EXPECT_NEAR(static_cast<double>(sky.diameter_arcmin), 34.0, 0.1);

    const QStringList lines = day_sky_lines(sky);
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Mondaufgang 16:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Höchster Stand 01:0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sonnenuntergang 15:56"))) << text.toStdString();
    // The full moon is up all the astronomical night.
    EXPECT_EQ(dark_line(sky), QStringLiteral("kein Dunkel ohne Mond"));
    EXPECT_TRUE(sign_line(sky).startsWith(QStringLiteral("Mond im Zeichen Krebs"))) << sign_line(sky).toStdString();
    EXPECT_TRUE(sign_line(sky).contains(QStringLiteral("im Sternbild Zwillinge"))) << sign_line(sky).toStdString();
}

TEST(DaySky, PlacesAndYears) {
    const DaySky south = day_sky(QDate(2026, 12, 24), sydney);
    const MoonMark* top = first_mark(south, MoonMark::Kind::Culmination);
    ASSERT_TRUE(top);
    EXPECT_EQ(compass_point(top->azimuth), QStringLiteral("N"));
    EXPECT_LT(top->altitude, 40);

    const DaySky polar = day_sky(QDate(2026, 6, 21), longyearbyen);
    EXPECT_TRUE(polar.sun.empty());
    EXPECT_EQ(dark_line(polar), QStringLiteral("keine astronomische Nacht"));
    EXPECT_TRUE(day_sky_lines(polar).join(' ').contains(QStringLiteral("Mitternachtssonne")));

    // Longyearbyen at Christmas: the Moon stays up, the Sun down, with twilight at noon.
    const QString winter = day_sky_lines(day_sky(QDate(2026, 12, 24), longyearbyen)).join(QLatin1Char('\n'));
    EXPECT_TRUE(winter.contains(QStringLiteral("Der Mond bleibt die ganze Zeit über dem Horizont."))) << winter.toStdString();
    EXPECT_TRUE(winter.contains(QStringLiteral("kein Sonnenaufgang"))) << winter.toStdString();

    // A day the clock changes has 23 hours.
    EXPECT_EQ(day_sky(QDate(2026, 3, 28), berlin).samples.size(), 23u * 60 + 1);

    const DaySky far = day_sky(QDate(2250, 12, 24), berlin);
    EXPECT_FALSE(far.timed);
    const QString far_text = day_sky_lines(far).join(QLatin1Char('\n')) + sign_line(far);
    EXPECT_FALSE(far_text.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d")))) << far_text.toStdString();
}

TEST(DaySky, PictureTurn) {
    // The pictures are lit on the right while waxing, on the left while
    // waning; the turn is clockwise on the screen.
    struct Case {
        bool waxing;
        long double zenith_angle, turn;
    };
    for (const Case& c : {Case{true, 270, 0}, Case{true, 240, 30}, Case{true, 180, 90}, Case{true, 300, 330},
                          Case{false, 90, 0}, Case{false, 120, 330}, Case{false, 0, 90}})
        EXPECT_NEAR(static_cast<double>(picture_turn(c.waxing, c.zenith_angle)), static_cast<double>(c.turn), 1e-9)
            << c.waxing << ' ' << static_cast<double>(c.zenith_angle);
    // Berlin, 23 March 2026, 20:00: the young crescent low in the west is lit
    // from the lower right.
    const DaySky sky = day_sky(QDate(2026, 3, 23), berlin);
    const TDateTime evening = sky.from_tt + 8.0L / 24;
    const long double limb = library_sky_functions().bright_limb(sky.place, evening);
    EXPECT_GT(limb, 180);
    EXPECT_LT(limb, 270);
    // The same evening in Sydney, the ecliptic shallow there in autumn: the
    // crescent north of the set Sun is lit from the lower left, its picture
    // turned by more than a quarter.
    const DaySky south = day_sky(QDate(2026, 3, 23), sydney);
    const long double south_limb = library_sky_functions().bright_limb(south.place, south.from_tt + 8.0L / 24);
    EXPECT_GT(south_limb, 90);
    EXPECT_LT(south_limb, 180);
    EXPECT_GT(picture_turn(true, south_limb), 90);
}

struct ViewFixture : ::testing::Test {
    MonthModel month;
    DaySkyModel model{&month};
    SkyView view{&model};

    void SetUp() override {
        month.set_place(berlin);
        month.set_date(QDate(2026, 12, 24));
        view.show();
        ASSERT_TRUE(test::wait_until([&] { return model.sky() != nullptr; }));
    }
};

TEST_F(ViewFixture, PlotShowsTheDay) {
    SkyPlot* plot = view.plot();
    const DaySky& sky = *plot->sky();
    // The curve's top is at the culmination.
    const MoonMark* top = first_mark(sky, MoonMark::Kind::Culmination);
    ASSERT_TRUE(top);
    const QRectF bounds = plot->moon_path().boundingRect();
    EXPECT_NEAR(bounds.top(), plot->y_of(top->altitude), 1.0);
    // A band boundary lies at every event of the Sun (within a minute's
    // width and the rounding to pixels), and none elsewhere.
    const std::vector<SkyPlot::Band>& bands = plot->bands();
    ASSERT_EQ(bands.size(), sky.sun.size() + 1);
    const qreal minute = plot->plot_rect().width() / 1440;
    for (std::size_t i = 0; i < sky.sun.size(); ++i)
        EXPECT_NEAR(bands[i].right, plot->x_of(index_of(sky, sky.sun[i].instant)), minute + 1) << i;
    EXPECT_EQ(bands.front().band, SkyBand::Day);
    EXPECT_EQ(bands[bands.size() / 2].band, SkyBand::Night);
    EXPECT_TRUE(view.facts_label()->text().contains(QStringLiteral("Höchster Stand 01:0")));
    EXPECT_FALSE(view.facts_label()->accessibleDescription().contains(QStringLiteral("·")));

    // For screen readers the plot is a table of the hours.
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(plot);
    ASSERT_TRUE(interface && interface->tableInterface());
    QAccessibleTableInterface* table = interface->tableInterface();
    EXPECT_EQ(table->rowCount(), 25);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->cellAt(13, 0)->text(QAccessible::Name), QStringLiteral("01:00"));
    EXPECT_EQ(table->cellAt(13, 1)->text(QAccessible::Name), QStringLiteral("62°"));
    EXPECT_TRUE(table->cellAt(13, 2)->text(QAccessible::Name).startsWith(QStringLiteral("S, 17")));
    EXPECT_EQ(table->columnDescription(3), QStringLiteral("Höhe der Sonne"));
}

TEST_F(ViewFixture, CursorKeysAndFollowingTheDay) {
    SkyPlot* plot = view.plot();
    plot->setFocus();
    QSignalSpy moved(plot, &SkyPlot::cursor_moved);
    // A key's move is told to screen readers, as an announcement shown.
    QStringList told;
    observe_accessibility_events([&](QAccessibleEvent* event) {
        if (event->type() == QAccessible::ObjectShow && event->object() && event->object()->isWidgetType())
            told << static_cast<QWidget*>(event->object())->accessibleName();
    });
    const int start = plot->cursor();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_EQ(plot->cursor(), start + 10);
    EXPECT_TRUE(test::wait_until([&] { return !told.isEmpty(); }));
    observe_accessibility_events({});
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().startsWith(QStringLiteral("00:10 MEZ, Mond 6"))) << told.back().toStdString();
    QTest::keyClick(plot, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(plot->cursor(), start + 9);
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_EQ(plot->cursor(), 0);
    EXPECT_TRUE(view.cursor_label()->text().startsWith(QStringLiteral("12:00 MEZ · Mond"))) << view.cursor_label()->text().toStdString();
    QTest::keyClick(plot, Qt::Key_End);
    EXPECT_EQ(plot->cursor(), 1440);
    EXPECT_EQ(moved.count(), 4);
    const qreal turn = view.picture()->turn();

    // The picked day moves: the view follows, keeping the cursor's minute.
    month.set_date(QDate(2026, 12, 25));
    ASSERT_TRUE(test::wait_until([&] { return plot->sky() && plot->sky()->date == QDate(2026, 12, 25); }));
    EXPECT_TRUE(view.title_label()->text().contains(QStringLiteral("25. Dezember 2026")));
    EXPECT_EQ(plot->cursor(), 1440);
    EXPECT_NE(view.picture()->turn(), turn);
    month.set_date(QDate(2027, 1, 24));  // another month
    ASSERT_TRUE(test::wait_until([&] { return plot->sky() && plot->sky()->date == QDate(2027, 1, 24); }));

    // Escape closes it, and a closed view computes nothing.
    QTest::keyClick(plot, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(model.active());
}

TEST_F(ViewFixture, WithoutAPlaceOffersOne) {
    QSignalSpy asked(&view, &SkyView::choose_place_requested);
    month.set_clock(std::nullopt, QTimeZone::utc());
    ASSERT_TRUE(test::wait_until([&] { return view.offers_place(); }));
    EXPECT_EQ(model.sky(), nullptr);
    EXPECT_EQ(view.choose_button()->text(), QStringLiteral("Ort wählen…"));
    view.choose_button()->click();
    EXPECT_EQ(asked.count(), 1);
    month.set_place(sydney);
    ASSERT_TRUE(test::wait_until([&] { return !view.offers_place() && model.sky(); }));
    EXPECT_TRUE(view.title_label()->text().startsWith(QStringLiteral("Sydney")));
}

}  // namespace

int main(int argc, char** argv) { return quendar::test::run_german_widget_tests(argc, argv); }
// The dark hours without the Moon: the astronomical night less the hours the
// Moon is up, each end from the Sun or the Moon.
TEST(DaySky, DarkHoursAreTheNightWithoutTheMoon) {
    const struct {
        QDate date;
        const char* line;
    } cases[] = {
        {QDate(2026, 12, 9), "Dunkel ohne Mond 17:59 bis 05:59"},   // new moon: dusk to dawn
        {QDate(2026, 12, 16), "Dunkel ohne Mond 23:43 bis 06:05"},  // from the moonset
        {QDate(2026, 12, 28), "Dunkel ohne Mond 18:06 bis 22:09"},  // until the moonrise
        {QDate(2026, 12, 31), "Dunkel ohne Mond 18:09 bis 02:08"},  // until the moonrise after midnight
    };
    for (const auto& c : cases)
        EXPECT_EQ(dark_line(day_sky(c.date, berlin)).toStdString(), c.line) << c.date.toString().toStdString();
}
