#include "place/placedialog.h"

#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "place/placedirectory.h"

namespace quendar {

namespace {

const QString hint = QStringLiteral("Namen eines Ortes oder Koordinaten eingeben, z. B. „Wien“ oder „48,21 16,37“.");

QString found_text(std::size_t count) {
    if (count == 0)
        return QStringLiteral("Kein Ort gefunden. Koordinaten bitte als „48,21 16,37“ oder „48.21N 16.37E“.");
    if (count == 1) return QStringLiteral("1 Ort gefunden.");
    return QStringLiteral("%1 Orte gefunden.").arg(count);
}

// A list entry: the label, and the zone for typed coordinates, whose zone
// comes from the nearest city and may surprise.
QString entry_text(const Place& place) {
    if (place.name == coordinates_text(place.position))
        return place.label + QStringLiteral(" · Zeitzone ") + QString::fromUtf8(place.zone.id());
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
      status_(new QLabel(hint, this)),
      search_(new QFutureWatcher<std::vector<Place>>(this)) {
    setWindowTitle(QStringLiteral("Ort"));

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

    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setAccessibleName(QStringLiteral("Suchergebnis"));

    auto* buttons = new QDialogButtonBox(this);
    take_ = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    take_->setObjectName(QStringLiteral("take"));
    take_->setAccessibleName(QStringLiteral("Ausgewählten Ort übernehmen"));
    take_->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Abbrechen"));

    const QString back_text =
        zone_place ? QStringLiteral("&Zurück zum Ort der Zeitzone (%1)").arg(zone_place->name)
                   : QStringLiteral("&Zurück zur Zeitzone, ohne Ort (%1)").arg(QString::fromUtf8(system_zone_.id()));
    back_ = new QPushButton(back_text, this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAccessibleName(QString(back_text).remove(QLatin1Char('&')));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(field_);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(back_, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    // Enter in the field or the list comes to the default button, which
    // takes the selected match; on a button it presses that button.
    connect(take_, &QPushButton::clicked, this, &PlaceDialog::take_selected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(back_, &QPushButton::clicked, this, &PlaceDialog::go_back_to_zone_place);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PlaceDialog::take_selected);
    connect(field_, &QLineEdit::textChanged, this, &PlaceDialog::search_changed);
    connect(search_, &QFutureWatcher<std::vector<Place>>::finished, this, &PlaceDialog::search_finished);
    field_->setFocus();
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
            if (rows > 0) list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, rows - 1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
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
    search_->setFuture(QtConcurrent::run(
        [source = source_, text = searched_text_, zone = system_zone_] {
            return find_places(*source, text, zone, max_matches);
        }));
}

void PlaceDialog::search_finished() {
    std::vector<Place> matches = search_->result();
    if (searched_text_ != field_->text()) {
        // Typed on while it ran: only the latest text counts.
        start_search();
        return;
    }
    show_matches(std::move(matches));
    status_->setText(found_text(shown_.size()));
    if (take_when_found_) take_selected();
}

void PlaceDialog::show_matches(std::vector<Place> matches) {
    shown_ = std::move(matches);
    shown_text_ = searched_text_;
    list_->clear();
    for (const Place& place : shown_) list_->addItem(entry_text(place));
    if (!shown_.empty()) list_->setCurrentRow(0);
}

void PlaceDialog::take_selected() {
    if (shown_text_ != field_->text() || search_->isRunning()) {
        // Enter typed before the matches of the text came: take the first
        // of them when they come.
        take_when_found_ = !field_->text().trimmed().isEmpty();
        return;
    }
    take_when_found_ = false;
    const int row = list_->currentRow();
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
