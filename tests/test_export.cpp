// The iCalendar export off-screen: the refused ranges, the escaping and the
// folding, the events of a small set of injected phases (the minute, the
// year on the zone's clock, the all-day events from 2200), the atomic writer
// with its failures, and the years' dialog with the warning boxes of the
// flow.  The real phases in a real parser and a real calendar program are
// the job of ical_check.py and e2e/test_calcurse.sh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QAccessible>
#include <QPointer>
#include <QSignalSpy>

#include <QProgressBar>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <tuple>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "model/civiltime.h"
#include "export/exportdialog.h"
#include "export/exportjob.h"
#include "qt_test_support.h"
#include "export/icalexport.h"
#include "phases.h"

using namespace quendar;

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone new_york("America/New_York");
const QDateTime stamp(QDate(2026, 3, 1), QTime(12, 0, 5), QTimeZone::utc());

// The TT instant of a UT time.
TDateTime tt_of(int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
    return to_tt(ut_instant(QDateTime(QDate(y, m, d), QTime(h, min, s, ms), QTimeZone::utc()))).days;
}

// A stand-in for principal_phases over a fixed list of events; records what
// it is asked.
struct FakePhases {
    explicit FakePhases(std::vector<PhaseEvent> given = {}) : events(std::move(given)) {}

    std::vector<PhaseEvent> events;
    std::vector<std::pair<TDateTime, TDateTime>> asked;
    std::mutex mutex;  // the export asks from several threads

    PhaseFunction function() {
        return [this](TDateTime from, TDateTime to) {
            {
                const std::lock_guard lock(mutex);
                asked.emplace_back(from, to);
            }
            std::vector<PhaseEvent> found;
            for (const PhaseEvent& e : events)
                if (from <= e.instant && e.instant < to) found.push_back(e);
            return found;
        };
    }
};

using Properties = std::map<std::string, std::string>;

// The unfolded content lines of a calendar, and its events as maps from the
// property name (with its parameters) to the value.
std::vector<std::string> unfolded_lines(QByteArray text) {
    text.replace("\r\n ", "");
    std::vector<std::string> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        lines.push_back(line.chopped(1).toStdString());
    }
    return lines;
}

std::vector<Properties> events_of(const QByteArray& text) {
    std::vector<Properties> events;
    bool in_event = false;
    for (const std::string& line : unfolded_lines(text)) {
        if (line == "BEGIN:VEVENT" || line == "END:VEVENT") {
            in_event = line == "BEGIN:VEVENT";
            if (in_event) events.emplace_back();
        } else if (in_event) {
            const auto colon = line.find(':');
            events.back()[line.substr(0, colon)] = line.substr(colon + 1);
        }
    }
    return events;
}

QByteArray icalendar(FakePhases& fake, int first, int last, const QTimeZone& zone) {
    return phases_icalendar(PhaseExport{first, last, zone, stamp}, fake.function());
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write_old(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QString failure_head(const QString& path) {
    return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: ").arg(path);
}

// A limit on the size of the files this process writes, for as long as it
// lives: writing past it fails (EFBIG), as on a full disk, for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t octets) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = octets;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

// What a user answers in the export's dialogs, and what the flow showed.
struct Answers {
    QStringList paths;  // typed into the save dialogs, one each, in turn
};
struct Seen {
    int save_dialogs = 0;
    bool asked_overwrite = false;
    QStringList warnings;
    QStringList saved;
    bool finished = false;
};

// Runs export_phases and answers its dialogs in turn as a user would: the
// years as they are and without the eclipses; in each save dialog, whose file-name field has the
// focus (the first with the default name selected), the next path typed
// over it and Enter, or Escape when there is none; the question before
// replacing a file answered with yes; a warning read, and after a failed
// write "Anderer Name…" while there is another path.  Returns once the flow
// has ended.
Seen export_with_answers(const Answers& answers, const PhaseFunction& phases, int first = 2026, int last = 2026) {
    Seen seen;
    QSet<QWidget*> answered;
    QTimer answer;
    const auto respond = [&](QWidget* modal) {
        if (auto* years = qobject_cast<ExportYearsDialog*>(modal)) {
            years->from->setValue(first);
            years->to->setValue(last);
            // The phases alone, which the tests give; the eclipses' export
            // has tests of its own (test_sky).
            years->eclipses->setChecked(false);
            QTest::keyClick(years->from, Qt::Key_Return);
        } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
            auto* field = qobject_cast<QLineEdit*>(save->focusWidget());
            if (!field) {
                ADD_FAILURE() << "the focus is not in a text field";
                save->reject();
                return;
            }
            if (seen.save_dialogs == 0) {
                EXPECT_EQ(field->selectedText(), default_export_name(first, last));
            }
            if (seen.save_dialogs >= answers.paths.size()) {
                ++seen.save_dialogs;
                QTest::keyClick(field, Qt::Key_Escape);
                return;
            }
            const QString path = answers.paths[seen.save_dialogs++];
            field->selectAll();
            QTest::keyClicks(field, path);
            QTest::keyClick(field, Qt::Key_Return);
            if (save->isVisible()) {
                ADD_FAILURE() << "the save dialog did not take " << path.toStdString();
                save->reject();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                // The save dialog's own question before it replaces a file.
                seen.asked_overwrite = true;
                yes->click();
                return;
            }
            seen.warnings << box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("&Anderer Name…") && seen.save_dialogs < answers.paths.size()) {
                    button->click();
                    return;
                }
            }
            box->reject();
        }
    };
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Each dialog is answered once, from a timer of its own: the answer
        // may open the next dialog, and this timer must go on to see it.
        if (!modal || answered.contains(modal)) return;
        answered.insert(modal);
        QTimer::singleShot(0, modal, [&respond, modal] { respond(modal); });
    });
    answer.start(20);
    ExportFlow* flow = export_phases(nullptr, 2026, berlin, phases);
    QObject::connect(flow, &ExportFlow::saved, [&](const QString& path) { seen.saved << path; });
    QObject::connect(flow, &ExportFlow::finished, [&] { seen.finished = true; });
    EXPECT_TRUE(test::wait_until([&] { return seen.finished; })) << "the export did not end";
    // The flow is deleted later; its dialogs are closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

}  // namespace

// --- the years ---

TEST(ExportRange, AcceptsTheCalendarsYearsUpToAThousandAtOnce) {
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{
             {2026, 2026}, {1752, 1752}, {9999, 9999}, {1752, 2751}, {9000, 9999}})
        EXPECT_EQ(export_range_error(first, last), QString()) << first << ".." << last;
}

TEST(ExportRange, RefusesWithAGermanReasonAndAsksForNoPhase) {
    const struct {
        int first, last;
        const char* reason;
    } cases[] = {
        {1751, 2026, "Mondphasen lassen sich für die Jahre 1752 bis 9999 exportieren, nicht für das Jahr 1751."},
        {2026, 10000, "Mondphasen lassen sich für die Jahre 1752 bis 9999 exportieren, nicht für das Jahr 10000."},
        {0, 0, "Mondphasen lassen sich für die Jahre 1752 bis 9999 exportieren, nicht für das Jahr 0."},
        {2030, 2026, "Das erste Jahr (2030) liegt nach dem letzten (2026)."},
        {2000, 3000, "Höchstens 1.000 Jahre auf einmal: 2000 bis 3000 sind 1.001 Jahre."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(export_range_error(c.first, c.last).toStdString(), c.reason);
        FakePhases fake;
        try {
            icalendar(fake, c.first, c.last, berlin);
            ADD_FAILURE() << c.first << ".." << c.last << " was exported";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
        EXPECT_TRUE(fake.asked.empty());
    }
}

// --- text and lines ---

TEST(IcalText, EscapesBackslashSemicolonCommaAndLineBreaks) {
    const struct {
        QString text, escaped;
    } cases[] = {
        {QStringLiteral("Vollmond"), QStringLiteral("Vollmond")},
        {QStringLiteral("a,b;c\\d"), QStringLiteral("a\\,b\\;c\\\\d")},
        {QStringLiteral("\\,"), QStringLiteral("\\\\\\,")},
        {QStringLiteral("eins\nzwei\r\ndrei\rvier"), QStringLiteral("eins\\nzwei\\ndrei\\nvier")},
        {QStringLiteral("🌕 ΔT: „Zeit“"), QStringLiteral("🌕 ΔT: „Zeit“")},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_ical_text(c.text), c.escaped) << c.text.toStdString();
}

TEST(IcalLines, FoldsAt75OctetsNeverInsideACharacter) {
    // ASCII around the limit, and characters of 2, 3 and 4 octets that would
    // straddle every possible cut.
    const QByteArray lines[] = {
        QByteArray(75, 'a'),
        QByteArray(76, 'a'),
        QByteArray(300, 'a'),
        "DESCRIPTION:" + QString(100, QChar(0x394)).toUtf8(),
        "X:" + QStringLiteral("€").repeated(80).toUtf8(),
        "SUMMARY:" + QStringLiteral("🌕").repeated(60).toUtf8(),
        "A" + QStringLiteral("🌕").repeated(60).toUtf8(),
    };
    for (const QByteArray& line : lines) {
        const QByteArray folded = fold_ical_line(line);
        SCOPED_TRACE(folded.toStdString());
        ASSERT_TRUE(folded.endsWith("\r\n"));
        const QList<QByteArray> pieces = folded.chopped(2).split('\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QByteArray piece = pieces[i];
            if (i + 1 < pieces.size()) {
                ASSERT_TRUE(piece.endsWith('\r'));
                piece.chop(1);
            }
            EXPECT_LE(piece.size(), 75);
            if (i > 0) {
                EXPECT_TRUE(piece.startsWith(' '));
            }
            // Each piece is whole UTF-8 on its own.
            QStringDecoder decoder(QStringDecoder::Utf8);
            [[maybe_unused]] const QString decoded = decoder(piece);
            EXPECT_FALSE(decoder.hasError());
            // Pieces are as long as they can be: the next character did not fit.
            if (i + 1 < pieces.size()) {
                EXPECT_GT(piece.size(), 75 - 4);
            }
        }
        EXPECT_EQ(folded.size() <= 77, line.size() <= 75);
        QByteArray unfolded = folded;
        unfolded.replace("\r\n ", "");
        EXPECT_EQ(unfolded, line + "\r\n");
    }
}

// --- the calendar ---

TEST(IcalExport, CalendarAndEventsCarryTheirProperties) {
    FakePhases fake{{{Quarter::NewMoon, tt_of(2026, 12, 9, 0, 52, 10), 333},
                     {Quarter::FirstQuarter, tt_of(2026, 12, 17, 0, 43, 50), 333},
                     {Quarter::FullMoon, tt_of(2026, 12, 24, 1, 27, 30, 200), 333},
                     {Quarter::LastQuarter, tt_of(2026, 12, 30, 18, 59, 29, 800), 333}}};
    const QByteArray text = icalendar(fake, 2026, 2026, berlin);
    const std::vector<std::string> lines = unfolded_lines(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Quendar//Mondphasen//DE",
                                        "CALSCALE:GREGORIAN", "X-WR-CALNAME:Mondphasen"}));
    EXPECT_EQ(lines.back(), "END:VCALENDAR");

    // Rounded to the nearest minute of UTC: 01:27:30.2 up, 18:59:29.8 down.
    const std::vector<Properties> expected = {
        {{"UID", "mondphase-333-neumond@quendar.github.io"}, {"DTSTART", "20261209T005200Z"},
         {"SUMMARY", "🌑 Neumond"}},
        {{"UID", "mondphase-333-erstes-viertel@quendar.github.io"}, {"DTSTART", "20261217T004400Z"},
         {"SUMMARY", "🌓 Erstes Viertel"}},
        {{"UID", "mondphase-333-vollmond@quendar.github.io"}, {"DTSTART", "20261224T012800Z"},
         {"SUMMARY", "🌕 Vollmond"}},
        {{"UID", "mondphase-333-letztes-viertel@quendar.github.io"}, {"DTSTART", "20261230T185900Z"},
         {"SUMMARY", "🌗 Letztes Viertel"}},
    };
    const std::vector<Properties> events = events_of(text);
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        Properties want = expected[i];
        want["DTSTAMP"] = "20260301T120005Z";
        want["TRANSP"] = "TRANSPARENT";
        EXPECT_EQ(events[i], want) << "event " << i;  // and so no DTEND, DURATION or anything else
    }
}

TEST(IcalExport, UidDependsOnTheLunationNotOnTheExactInstant) {
    // The same full moon found a few minutes apart (another Delta T, a
    // refined theory) keeps its UID, so that a new import updates it.
    FakePhases early{{{Quarter::FullMoon, tt_of(2026, 12, 24, 1, 28), 333}}};
    FakePhases late{{{Quarter::FullMoon, tt_of(2026, 12, 24, 1, 28) + 0.01, 333}}};
    const auto a = events_of(icalendar(early, 2026, 2026, berlin));
    const auto b = events_of(icalendar(late, 2026, 2026, berlin));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(a[0].at("DTSTART"), b[0].at("DTSTART"));
    EXPECT_EQ(a[0].at("UID"), b[0].at("UID"));
    EXPECT_EQ(a[0].at("UID"), "mondphase-333-vollmond@quendar.github.io");
}

TEST(IcalExport, AYearHoldsThePhasesOfItsDaysOnTheZonesClock) {
    // 23:30 UTC on New Year's Eve is 00:30 on 1 January in Berlin and 18:30
    // on 31 December in New York; 23:00:20 UTC is 23:59:40 in Berlin and
    // rounds into the new year too.
    const TDateTime eve = tt_of(2026, 12, 31, 23, 30);
    const TDateTime almost = tt_of(2026, 12, 31, 23, 0, 20);
    FakePhases fake{{{Quarter::FullMoon, eve}, {Quarter::NewMoon, almost + 20}}};
    fake.events.insert(fake.events.begin(), {Quarter::LastQuarter, almost});
    const auto summaries = [](const QByteArray& text) {
        std::vector<std::string> found;
        for (const Properties& e : events_of(text)) found.push_back(e.at("SUMMARY"));
        return found;
    };
    EXPECT_EQ(summaries(icalendar(fake, 2026, 2026, new_york)),
              (std::vector<std::string>{"🌗 Letztes Viertel", "🌕 Vollmond"}));
    EXPECT_EQ(summaries(icalendar(fake, 2026, 2026, berlin)), std::vector<std::string>{});
    EXPECT_EQ(summaries(icalendar(fake, 2027, 2027, berlin)),
              (std::vector<std::string>{"🌗 Letztes Viertel", "🌕 Vollmond", "🌑 Neumond"}));
    // Asked once per year, over the whole year and a margin.
    fake.asked.clear();
    icalendar(fake, 2026, 2028, berlin);
    ASSERT_EQ(fake.asked.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(fake.asked[i].first, tt_of(2025 + i, 12, 31, 23, 0));
        EXPECT_GT(fake.asked[i].second, tt_of(2026 + i, 12, 31, 23, 0));
    }
}

TEST(IcalExport, FromTheYear2200AllDayEventsOnTheZonesDayWithTheReason) {
    // 23:30 UTC on 31 December 2199: still 2199 in New York, with its time;
    // already 2200 in Berlin, on its day only.  22:30 UTC on 15 January 2200
    // is the 16th in Berlin.
    const TDateTime eve = tt_of(2199, 12, 31, 23, 30);
    FakePhases fake{{{Quarter::FirstQuarter, eve}, {Quarter::FullMoon, tt_of(2200, 1, 15, 23, 30)}}};

    const auto new_york_2199 = events_of(icalendar(fake, 2199, 2199, new_york));
    ASSERT_EQ(new_york_2199.size(), 1u);
    EXPECT_EQ(new_york_2199[0].at("DTSTART"), "21991231T233000Z");
    EXPECT_EQ(new_york_2199[0].count("DESCRIPTION"), 0u);

    const QByteArray text = icalendar(fake, 2200, 2200, berlin);
    const auto berlin_2200 = events_of(text);
    ASSERT_EQ(berlin_2200.size(), 2u);
    const std::string reason =
        "Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT) und die Bahn des Mondes nicht auf die Minute "
        "bekannt\\, darum steht die Phase nur auf ihrem Tag.\\nDer Tag gilt in der Zeitzone Europe/Berlin.";
    for (const auto& [event, day] : {std::pair{berlin_2200[0], "22000101"}, std::pair{berlin_2200[1], "22000116"}}) {
        EXPECT_EQ(event.count("DTSTART"), 0u);
        EXPECT_EQ(event.at("DTSTART;VALUE=DATE"), day);
        EXPECT_EQ(event.at("DESCRIPTION"), reason);
        EXPECT_EQ(event.count("DTEND") + event.count("DURATION"), 0u);
    }
    // The long description is folded on the way.
    EXPECT_TRUE(text.contains("\r\n "));
}

TEST(IcalExport, ProgressSeesEveryYearAndCanCancel) {
    FakePhases fake{{{Quarter::FullMoon, tt_of(2026, 12, 24, 1, 28)}}};
    std::vector<int> seen;
    const auto all = phases_icalendar(PhaseExport{2025, 2027, berlin, stamp}, fake.function(), [&](int year) {
        seen.push_back(year);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{2025, 2026, 2027}));
    EXPECT_EQ(events_of(all).size(), 1u);
    const auto cancelled =
        phases_icalendar(PhaseExport{2025, 2027, berlin, stamp}, fake.function(), [](int year) { return year < 2026; });
    EXPECT_TRUE(cancelled.isEmpty());
}

// --- writing ---

TEST(AtomicWrite, ReplacesTheOldFileAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondphasen-2026.ics"));
    write_old(path, "old");
    const QByteArray data = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
    EXPECT_EQ(write_file_atomically(path, data), std::nullopt);
    EXPECT_EQ(read_file(path), data);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Mondphasen-2026.ics")});
}

TEST(AtomicWrite, AContentThatFailsOrThrowsLeavesTheOldFile) {
    // The content callback, as the printed PDF uses it: half written, then
    // refused or thrown out of.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondphasen.pdf"));
    write_old(path, "old");
    const FileContent refused = [](QIODevice& device) { return device.write("half") < 0; };
    const auto failure = write_file_atomically(path, refused);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(failure_head(path))) << failure->toStdString();
    const FileContent throwing = [](QIODevice& device) -> bool {
        device.write("half");
        throw std::runtime_error("kein Papier");
    };
    EXPECT_THROW(write_file_atomically(path, throwing), std::runtime_error);
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Mondphasen.pdf")});
}

TEST(AtomicWrite, ImpossiblePathsFailWithAGermanReasonAndNoFile) {
    // These fail for root too.
    QTemporaryDir dir;
    write_old(dir.filePath(QStringLiteral("datei")), "old");
    QDir(dir.path()).mkdir(QStringLiteral("ordner"));
    const struct {
        QString path, reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("datei/Mondphasen.ics")),
         QStringLiteral("„%1“ ist kein Ordner.").arg(dir.filePath(QStringLiteral("datei")))},
        {dir.filePath(QStringLiteral("ordner")), QStringLiteral("Es gibt dort einen Ordner dieses Namens.")},
        {dir.filePath(QStringLiteral("fehlt/Mondphasen.ics")),
         QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(dir.filePath(QStringLiteral("fehlt")))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_file_atomically(c.path, "data"), failure_head(c.path) + c.reason);
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("datei"), QStringLiteral("ordner")}));
    }
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("datei"))), "old");
    EXPECT_TRUE(entries(dir.filePath(QStringLiteral("ordner"))).isEmpty());
}

TEST(AtomicWrite, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondphasen.ics"));
    write_old(path, "old");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto failure = write_file_atomically(path, "new");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(failure, failure_head(path) + QStringLiteral("Im Ordner „%1“ fehlt die Berechtigung zum Schreiben.")
                                                .arg(dir.path()));
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Mondphasen.ics")});
}

TEST(AtomicWrite, AFailureWhileWritingKeepsTheOldFileAndLeavesNoPart) {
    // A file-size limit makes the writing itself fail halfway, as a full disk
    // would, for root as for anyone: in one large write, and in a short one
    // that Qt's buffer would let pass as a success.
    const struct {
        rlim_t limit;
        qsizetype size;
    } cases[] = {{4096, 1 << 20}, {100, 292}, {100, 101}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mondphasen.ics"));
        write_old(path, "old");
        std::optional<QString> failure;
        {
            const FileSizeLimit limit(c.limit);
            failure = write_file_atomically(path, QByteArray(c.size, 'x'));
        }
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->startsWith(failure_head(path) +
                                        QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten")))
            << failure->toStdString();
        EXPECT_EQ(read_file(path), "old");
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Mondphasen.ics")});
    }
}

// --- the dialogs ---

TEST(ExportDialog, OpensOnTheShownYearAndEnterAccepts) {
    ExportYearsDialog dialog(2026);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 120000));
    EXPECT_EQ(dialog.first_year(), 2026);
    EXPECT_EQ(dialog.last_year(), 2026);
    EXPECT_TRUE(dialog.from->hasFocus());
    EXPECT_FALSE(dialog.message->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.from, dialog.to, dialog.ok})
        EXPECT_FALSE(w->accessibleName().isEmpty());
    QTest::keyClick(dialog.from, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ExportDialog, ARefusedRangeStaysOpenWithTheReason) {
    ExportYearsDialog dialog(2026);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 120000));
    // Typed over the selected year, then Enter: refused, the reason shows.
    QTest::keyClicks(dialog.from, QStringLiteral("1700"));
    QTest::keyClick(dialog.from, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.first_year(), 1700);
    EXPECT_TRUE(dialog.message->isVisible());
    EXPECT_EQ(dialog.message->text(), export_range_error(1700, 2026));
    // A range the wrong way round, then a good one: the reason goes.
    dialog.from->setValue(2030);
    EXPECT_EQ(dialog.message->text(), export_range_error(2030, 2026));
    dialog.to->setValue(2031);
    EXPECT_FALSE(dialog.message->isVisible());
    QTest::keyClick(dialog.to, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.first_year(), 2030);
    EXPECT_EQ(dialog.last_year(), 2031);
}

TEST(ExportDialog, DefaultFileNames) {
    EXPECT_EQ(default_export_name(2026, 2026), QStringLiteral("Mondphasen-2026.ics"));
    EXPECT_EQ(default_export_name(2026, 2030), QStringLiteral("Mondphasen-2026-2030.ics"));
}

TEST(ExportDialog, AnEmptiedYearIsRefusedNotReplacedByTheShownYear) {
    for (const bool first_box : {true, false}) {
        ExportYearsDialog dialog(2026);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 120000));
        QSpinBox* box = first_box ? dialog.from : dialog.to;
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.message->text(), first_box ? QStringLiteral("Bitte das erste Jahr eingeben.")
                                                    : QStringLiteral("Bitte das letzte Jahr eingeben."));
        QTest::keyClicks(box, QStringLiteral("2026"));
        EXPECT_FALSE(dialog.message->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST(ExportDialog, ScreenReadersGetTheReasonAndAWholeDescription) {
    ExportYearsDialog dialog(2026);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 120000));
    dialog.from->setValue(2000);
    dialog.to->setValue(3000);
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(dialog.message);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(QAccessible::Name), export_range_error(2000, 3000));
    const QString description = QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Description);
    EXPECT_TRUE(description.endsWith(QLatin1Char('.')) && description.contains(QStringLiteral("iCalendar")))
        << description.toStdString();
}

TEST(ExportFlow, FailuresShowAWarningAndKeepTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondphasen.ics"));
    write_old(path, "old");
    const PhaseFunction failing = [](TDateTime, TDateTime) -> std::vector<PhaseEvent> {
        throw EConvertError("Der Zeitpunkt liegt nicht in den Jahren 1 bis 9999: 0");
    };
    FakePhases fake{{{Quarter::FullMoon, tt_of(2026, 12, 24, 1, 28)}}};
    const struct {
        PhaseFunction phases;
        rlim_t file_size_limit;
        QString warning;
    } cases[] = {
        {failing, RLIM_INFINITY,
         QStringLiteral("Die Mondphasen konnten nicht berechnet werden: "
                        "Der Zeitpunkt liegt nicht in den Jahren 1 bis 9999: 0")},
        {fake.function(), 100, failure_head(path) + QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten")},
    };
    for (const auto& c : cases) {
        Seen seen;
        {
            const FileSizeLimit limit(c.file_size_limit);
            seen = export_with_answers(Answers{{path}}, c.phases);
        }
        EXPECT_TRUE(seen.save_dialogs >= 1 && seen.asked_overwrite);
        ASSERT_EQ(seen.warnings.size(), 1);
        EXPECT_TRUE(seen.warnings[0].startsWith(c.warning)) << "warning: " << seen.warnings[0].toStdString();
        EXPECT_TRUE(seen.saved.isEmpty());
        EXPECT_EQ(read_file(path), "old");
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Mondphasen.ics")});
    }
    // And the same flow with nothing in the way writes the file.
    Seen seen = export_with_answers(Answers{{path}}, fake.function());
    EXPECT_TRUE(seen.asked_overwrite && seen.warnings.isEmpty());
    EXPECT_EQ(seen.saved, QStringList{path});
    EXPECT_EQ(events_of(read_file(path)).size(), 1u);
    // A new file is written without a question.
    const QString fresh = dir.filePath(QStringLiteral("neu.ics"));
    seen = export_with_answers(Answers{{fresh}}, fake.function());
    EXPECT_FALSE(seen.asked_overwrite);
    EXPECT_EQ(seen.saved, QStringList{fresh});
    EXPECT_EQ(events_of(read_file(fresh)).size(), 1u);
}

TEST(ExportFlow, AfterAFailedWriteAnotherNameSavesWhatWasComputed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt/Mondphasen.ics"));
    const QString good = dir.filePath(QStringLiteral("Mondphasen.ics"));
    FakePhases fake{{{Quarter::FullMoon, tt_of(2026, 12, 24, 1, 28)}, {Quarter::NewMoon, tt_of(2027, 1, 7, 20, 24)}}};
    const Seen seen = export_with_answers(Answers{{missing, good}}, fake.function(), 2026, 2027);
    ASSERT_EQ(seen.warnings.size(), 1);
    EXPECT_TRUE(seen.warnings[0].startsWith(failure_head(missing))) << seen.warnings[0].toStdString();
    EXPECT_EQ(seen.save_dialogs, 2);
    EXPECT_EQ(seen.saved, QStringList{good});
    EXPECT_EQ(events_of(read_file(good)).size(), 2u);
    // Each year was computed once: the second name wrote what the first
    // computation gave.
    EXPECT_EQ(fake.asked.size(), 2u);
}

TEST(ExportFlow, TheWindowStaysLiveAndCancelStopsAtOnce) {
    // A source of phases that holds every worker in its first year until the
    // test lets it go, after Escape: the thousand years cannot be done
    // before Escape however fast the machine and however many its cores.
    std::atomic<int> calls = 0;
    std::atomic<bool> released = false;
    const PhaseFunction held = [&](TDateTime, TDateTime) {
        ++calls;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<PhaseEvent>{};
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mondphasen.ics"));
    // The window's timers run while it computes; the progress shows, and
    // Escape in it ends the flow before any further year starts.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTimer escape;
    bool progress_seen = false;
    bool window_blocked = false;
    int at_cancel = -1;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        // Escape once the window's timer has run a few times meanwhile.
        if (at_cancel >= 0 || ticks <= 10) return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || !top->findChild<QProgressBar*>()) continue;
            // The progress blocks nothing: no modal window while it shows.
            progress_seen = true;
            window_blocked = window_blocked || top->isModal() || QApplication::activeModalWidget() != nullptr;
            QTest::keyClick(top, Qt::Key_Escape);
            at_cancel = calls;
            released = true;
            return;
        }
    });
    escape.start(50);
    const Seen seen = export_with_answers(Answers{{path}}, held, 2000, 2999);
    released = true;  // had Escape never come
    EXPECT_TRUE(progress_seen);
    EXPECT_FALSE(window_blocked);
    // The workers were in their first years when Escape came, and none
    // started another: at most one year each in all (where a worker that
    // went on would run through the thousand once let go).  The flow has
    // ended and waited for its workers: the count is final.
    EXPECT_GE(at_cancel, 1);
    EXPECT_LE(calls, QThread::idealThreadCount());
    EXPECT_TRUE(seen.saved.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ExportFlow, OneAtATime) {
    // A second Ctrl+E while an export runs starts no second one; once the
    // first has ended, the next starts.
    const PhaseFunction none = [](TDateTime, TDateTime) { return std::vector<PhaseEvent>{}; };
    const auto end_by_escape = [](ExportFlow* flow) {
        bool ended = false;
        QObject::connect(flow, &ExportFlow::finished, [&] { ended = true; });
        ASSERT_TRUE(test::wait_until([] { return QApplication::activeModalWidget() != nullptr; }));
        qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        ASSERT_TRUE(test::wait_until([&] { return ended; }));
    };
    ExportFlow* first = export_phases(nullptr, 2026, berlin, none);
    ASSERT_TRUE(first);
    EXPECT_EQ(export_phases(nullptr, 2026, berlin, none), nullptr);
    end_by_escape(first);
    ExportFlow* next = export_phases(nullptr, 2026, berlin, none);
    ASSERT_TRUE(next);
    end_by_escape(next);
}

TEST(ExportComputation, WorkersComputeTheBitsOfOneThread) {
    // The real phases: the worker threads' floating-point environment and
    // the zones they use must give what the GUI thread gives, to the bit.
    const PhaseFunction real = [](TDateTime from, TDateTime to) { return principal_phases(from, to); };
    for (const auto& [first, last, zone] : std::vector<std::tuple<int, int, QTimeZone>>{
             {1990, 2030, berlin}, {2195, 2205, new_york}, {9990, 9999, QTimeZone("Pacific/Apia")}}) {
        const PhaseExport request{first, last, zone, stamp};
        const QByteArray one_thread = phases_icalendar(request, real);
        ExportComputation computation(request, real);
        ASSERT_TRUE(test::wait_until([&] { return computation.done(); }));
        EXPECT_TRUE(computation.result().error.isEmpty());
        EXPECT_TRUE(computation.result().text == one_thread) << first << ".." << last;
    }
}

TEST(ExportComputation, AThousandYearsWithEclipsesAndApsidesOnAllCores) {
    // The whole export as the window makes it, the German texts of the
    // eclipses and apsides included, on every core at once: the same text
    // as on one thread (and, in the ThreadSanitizer build, no data race).
    // Made whole at once: GCC's sanitizer build sees a maybe-uninitialized
    // optional in an assignment to the request's place.
    const PhaseExport request{2026,
                              3025,
                              berlin,
                              stamp,
                              SkyExportChoice{true, true},
                              ExportPlace{GeoPlace{52.52437L, 13.41053L}, QStringLiteral("Berlin")},
                              library_sky_functions()};
    const PhaseFunction real = [](TDateTime from, TDateTime to) { return principal_phases(from, to); };
    const RunningExport running(request, real);
    const QByteArray one_thread = phases_icalendar(request, real);
    running.wait();
    const ExportText result = running.result();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.text.contains("UID:sonnenfinsternis-20260812@"));
    EXPECT_TRUE(result.text == one_thread);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
