#include "place/placedialog.h"

#include <QAccessible>
#include <QTimer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "place/placedirectory.h"
#include "place/zonetables.h"

#include <algorithm>

namespace quendar {

namespace {

const QString hint = QStringLiteral("Namen eines Ortes oder Koordinaten eingeben, z. B. „Wien“, „48,21 16,37“ "
                                    "oder „48°12′N 16°22′O“.");

QString found_text(std::size_t count) {
    if (count == 0)
        return QStringLiteral("Kein Ort gefunden. Koordinaten bitte als „48,21 16,37“, „48.21N 16.37E“ "
                              "oder „48°12′N 16°22′O“.");
    if (count == 1) return QStringLiteral("1 Ort gefunden.");
    return QStringLiteral("%1 Orte gefunden.").arg(count);
}

bool is_typed(const Place& place) { return place.name == coordinates_text(place.position); }

// Every zone the user may choose for typed coordinates: those of the zone
// database's table, and UTC.
const QList<QByteArray>& all_zones() {
    static const QList<QByteArray> zones = [] {
        QList<QByteArray> ids{QByteArrayLiteral("UTC")};
        for (const ZoneTabEntry& entry : zone_tables().zones) ids.append(entry.zone);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }();
    return zones;
}

// A list entry: the label, and the zone for typed coordinates, whose zone
// is a guess and may surprise.
QString entry_text(const Place& place) {
    if (is_typed(place)) return place.label + QStringLiteral(" · Zeitzone ") + QString::fromUtf8(place.zone.id());
    return place.label;
}

}  // namespace

PlaceDialog::PlaceDialog(std::shared_ptr<const PlaceSource> source, std::optional<Place> zone_place,
                         QTimeZone system_zone, QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      system_zone_(std::move(system_zone)),
      field_(new QLineEdit(this)),
      list_(new QListWidget(this)),
      zone_(new QComboBox(this)),
      status_(new QLabel(hint, this)),
      search_(new QFutureWatcher<Search>(this)) {
    setWindowTitle(QStringLiteral("Ort"));
    QLabel* prompt = make_field_and_list();
    QLabel* zone_prompt = make_zone_box();
    // The status line is read with its text (a label's accessible name is its
    // text unless one is set).
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    QDialogButtonBox* buttons = make_buttons(zone_place);
    lay_out(prompt, zone_prompt, buttons);
    wire();
    field_->setFocus();
}

QLabel* PlaceDialog::make_field_and_list() {
    auto* prompt = new QLabel(QStringLiteral("&Ort oder Koordinaten:"), this);
    prompt->setBuddy(field_);
    field_->setObjectName(QStringLiteral("search"));
    field_->setAccessibleName(QStringLiteral("Ort oder Koordinaten"));
    field_->setAccessibleDescription(hint);
    field_->setPlaceholderText(QStringLiteral("z. B. Wien oder 48,21 16,37"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);

    list_->setObjectName(QStringLiteral("matches"));
    list_->setAccessibleName(QStringLiteral("Gefundene Orte"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->installEventFilter(this);
    return prompt;
}

QLabel* PlaceDialog::make_zone_box() {
    auto* zone_prompt = new QLabel(QStringLiteral("Zei&tzone:"), this);
    zone_prompt->setBuddy(zone_);
    zone_->setObjectName(QStringLiteral("zone"));
    zone_->setAccessibleName(QStringLiteral("Zeitzone des Ortes"));
    zone_->setToolTip(QStringLiteral("Für Koordinaten: die Zeitzone, deren Uhr alle Zeiten zeigt"));
    zone_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zone_->setMinimumContentsLength(28);
    zone_->setEnabled(false);
    return zone_prompt;
}

QDialogButtonBox* PlaceDialog::make_buttons(const std::optional<Place>& zone_place) {
    const QString back_text =
        zone_place ? QStringLiteral("&Zurück zum Ort der Zeitzone (%1)").arg(zone_place->name)
                   : QStringLiteral("&Zurück zur Zeitzone, ohne Ort (%1)").arg(QString::fromUtf8(system_zone_.id()));
    back_ = new QPushButton(back_text, this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAccessibleName(QString(back_text).remove(QLatin1Char('&')));

    auto* buttons = new QDialogButtonBox(this);
    take_ = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    take_->setObjectName(QStringLiteral("take"));
    take_->setAccessibleName(QStringLiteral("Ausgewählten Ort übernehmen"));
    take_->setDefault(true);
    cancel_ = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(QStringLiteral("Abbrechen"));
    return buttons;
}

void PlaceDialog::lay_out(QLabel* prompt, QLabel* zone_prompt, QDialogButtonBox* buttons) {
    auto* zone_row = new QHBoxLayout;
    zone_row->addWidget(zone_prompt);
    zone_row->addWidget(zone_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(field_);
    layout->addWidget(list_, 1);
    layout->addLayout(zone_row);
    layout->addWidget(status_);
    layout->addWidget(back_, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    // Tab goes the way the eye does: top to bottom, the buttons last.
    setTabOrder(field_, list_);
    setTabOrder(list_, zone_);
    setTabOrder(zone_, back_);
    setTabOrder(back_, take_);
    setTabOrder(take_, cancel_);
}

void PlaceDialog::wire() {
    // Enter in the field or the list comes to the default button, which
    // takes the selected match; on a button it presses that button.
    connect(take_, &QPushButton::clicked, this, &PlaceDialog::take_selected);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(back_, &QPushButton::clicked, this, &PlaceDialog::go_back_to_zone_place);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PlaceDialog::take_selected);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PlaceDialog::show_zone);
    connect(zone_, &QComboBox::currentIndexChanged, this, &PlaceDialog::zone_chosen);
    connect(field_, &QLineEdit::textChanged, this, &PlaceDialog::search_changed);
    connect(search_, &QFutureWatcher<Search>::finished, this, &PlaceDialog::search_finished);
}

PlaceDialog::~PlaceDialog() {
    // A running search finishes on its own; it holds its own copies of the
    // source and the text, and its result is dropped with the watcher.
    search_->disconnect(this);
}

bool PlaceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = list_->count();
        int step = 0;
        if (key->key() == Qt::Key_Down) step = 1;
        if (key->key() == Qt::Key_Up) step = -1;
        if (key->key() == Qt::Key_PageDown) step = 10;
        if (key->key() == Qt::Key_PageUp) step = -10;
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            if (rows > 0) select_row(std::clamp(selected_row() + step, 0, rows - 1));
            return true;
        }
    }
    if (watched == list_ && event->type() == QEvent::FocusIn) {
        // The list's own keys go on from the selected match.
        const int row = selected_row();
        if (row >= 0)
            list_->selectionModel()->setCurrentIndex(list_->model()->index(row, 0), QItemSelectionModel::NoUpdate);
        // The match that Enter takes is read on Tab: Qt tells screen
        // readers of the list's focus after this event, which would leave
        // the list ("Liste mit 3 Einträgen") as the last word.  Once that is
        // out, the current match reports the focus.
        QTimer::singleShot(0, list_, [this] {
            const int current = list_->currentIndex().row();
            if (!list_->hasFocus() || current < 0 || !QAccessible::isActive()) return;
            QAccessibleEvent focus(list_, QAccessible::Focus);
            focus.setChild(current);
            QAccessible::updateAccessibility(&focus);
        });
    }
    if (watched == list_ && event->type() == QEvent::FocusOut) {
        // Without the focus the list claims none: no current item.
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return QDialog::eventFilter(watched, event);
}

int PlaceDialog::selected_row() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PlaceDialog::select_row(int row) {
    const QModelIndex index = list_->model()->index(row, 0);
    list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (list_->hasFocus()) list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    list_->scrollTo(index);
}

void PlaceDialog::show_zone() {
    showing_zone_ = true;
    zone_->clear();
    const int row = selected_row();
    if (row >= 0 && row < static_cast<int>(shown_.size())) {
        const Place& place = shown_[static_cast<std::size_t>(row)];
        const QByteArray chosen = place.zone.id();
        if (is_typed(place)) {
            // The system's zone first where it is not the guess, then the
            // guess, then every zone.
            const QByteArray guess = guessed_[static_cast<std::size_t>(row)];
            const QByteArray system = system_zone_.id();
            if (system != guess)
                zone_->addItem(QString::fromUtf8(system) + QStringLiteral(" (Zeitzone des Systems)"), system);
            zone_->addItem(QString::fromUtf8(guess) + (guess == system ? QStringLiteral(" (Zeitzone des Systems)")
                                                                       : QStringLiteral(" (die der nächsten Stadt)")),
                           guess);
            for (const QByteArray& id : all_zones())
                if (id != system && id != guess) zone_->addItem(QString::fromUtf8(id), id);
        } else {
            zone_->addItem(QString::fromUtf8(chosen), chosen);
        }
        zone_->setCurrentIndex(std::max(0, zone_->findData(chosen)));
        zone_->setEnabled(is_typed(place));
    } else {
        zone_->setEnabled(false);
    }
    showing_zone_ = false;
}

void PlaceDialog::zone_chosen() {
    const int row = selected_row();
    if (showing_zone_ || row < 0 || row >= static_cast<int>(shown_.size()) || zone_->currentIndex() < 0) return;
    Place& place = shown_[static_cast<std::size_t>(row)];
    const std::optional<QTimeZone> zone = known_zone(zone_->currentData().toByteArray());
    if (!zone || !is_typed(place)) return;
    place.zone = *zone;
    list_->item(row)->setText(entry_text(place));
}

void PlaceDialog::search_changed() {
    take_when_found_ = false;
    if (search_->isRunning()) return;  // search_finished starts the next one
    start_search();
}

void PlaceDialog::start_search() {
    searched_text_ = field_->text();
    if (searched_text_.trimmed().isEmpty()) {
        show_matches({});
        status_->setText(hint);
        return;
    }
    status_->setText(QStringLiteral("Suche …"));
    // The search runs off the main thread, and whatever it throws stays
    // there: it comes back as the result's problem.
    search_->setFuture(QtConcurrent::run([source = source_, text = searched_text_, zone = system_zone_] {
        Search search;
        try {
            search.matches = find_places(*source, text, zone, max_matches, &search.problem);
        } catch (const std::exception& e) {
            search.problem = QStringLiteral("Die Suche ist fehlgeschlagen: %1").arg(QString::fromUtf8(e.what()));
        } catch (...) {
            search.problem = QStringLiteral("Die Suche ist fehlgeschlagen.");
        }
        return search;
    }));
}

void PlaceDialog::search_finished() {
    // Qt calls this slot: nothing may escape it.
    Search found;
    try {
        found = search_->result();
    } catch (const std::exception& e) {
        found.problem = QStringLiteral("Die Suche ist fehlgeschlagen: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        found.problem = QStringLiteral("Die Suche ist fehlgeschlagen.");
    }
    if (searched_text_ != field_->text()) {
        // Typed on while it ran: only the latest text counts.
        start_search();
        return;
    }
    show_matches(std::move(found.matches));
    if (found.problem.isEmpty()) {
        status_->setText(found_text(shown_.size()));
    } else if (!shown_.empty() && is_typed(shown_.front())) {
        status_->setText(found.problem +
                         QStringLiteral(" Die Koordinaten gelten trotzdem; ihre Zeitzone bitte unten wählen."));
    } else {
        status_->setText(found.problem +
                         QStringLiteral(" Ein Ort lässt sich nur als Koordinaten wählen, z. B. „48,21 16,37“."));
    }
    if (take_when_found_) take_selected();
}

void PlaceDialog::show_matches(std::vector<Place> matches) {
    shown_ = std::move(matches);
    guessed_.clear();
    for (const Place& place : shown_) guessed_.push_back(place.zone.id());
    shown_text_ = searched_text_;
    list_->clear();
    for (const Place& place : shown_) list_->addItem(entry_text(place));
    if (!shown_.empty()) select_row(0);
    show_zone();
}

void PlaceDialog::take_selected() {
    if (shown_text_ != field_->text() || search_->isRunning()) {
        // Enter typed before the matches of the text came: take the first
        // of them when they come.
        take_when_found_ = !field_->text().trimmed().isEmpty();
        return;
    }
    take_when_found_ = false;
    const int row = selected_row();
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    picked_ = shown_[static_cast<std::size_t>(row)];
    picked_->origin = Place::Origin::Picked;
    outcome_ = Outcome::Picked;
    accept();
}

void PlaceDialog::go_back_to_zone_place() {
    picked_.reset();
    outcome_ = Outcome::BackToZonePlace;
    accept();
}

}  // namespace quendar
