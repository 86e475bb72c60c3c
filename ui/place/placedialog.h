// The dialog "Ort": the user picks the place from which Quendar shows the
// Moon, by name as they type or by coordinates, or goes back to the place of
// the time zone.  Keyboard only: Enter takes the selected match (the first
// one as soon as the list fills, while the focus stays in the field), Up and
// Down in the field move the selection, Escape cancels.  For typed
// coordinates the zone of the place is shown and can be changed: the zone of
// the nearest city is the guess, the system's own zone is offered first
// where it differs, then every zone of the zone database.
//
// One object has the focus at a time, for screen readers too: while the
// field has it, the list shows the selected match without a current item
// (which Qt would report as focused as well); the list gets its current item
// back when it takes the focus.  The status line is read with its text.
// Whatever the search throws is caught and shown there.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

#include "place/place.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
template <typename T>
class QFutureWatcher;

namespace quendar {

class PlaceSource;

class PlaceDialog : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { Cancelled, Picked, BackToZonePlace };

    // zone_place is the place of the system's time zone (it names the
    // button that goes back to it), nullopt where the zone has none;
    // system_zone is the clock for typed coordinates when no city's zone can
    // be found for them.
    PlaceDialog(std::shared_ptr<const PlaceSource> source, std::optional<Place> zone_place,
                QTimeZone system_zone, QWidget* parent = nullptr);
    ~PlaceDialog() override;

    Outcome outcome() const { return outcome_; }
    // The picked place, when outcome() is Picked.
    const std::optional<Place>& picked() const { return picked_; }

    // At most this many matches are listed.
    static constexpr int max_matches = 20;

    // What a search gives: the matches, and why the directory could not be
    // searched (German; empty when it could).
    struct Search {
        std::vector<Place> matches;
        QString problem;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of the constructor.
    QLabel* make_field_and_list();
    QLabel* make_zone_box();
    QDialogButtonBox* make_buttons(const std::optional<Place>& zone_place);
    void lay_out(QLabel* prompt, QLabel* zone_prompt, QDialogButtonBox* buttons);
    void wire();

    void search_changed();
    void start_search();
    void search_finished();
    void show_matches(std::vector<Place> matches);
    void take_selected();
    void go_back_to_zone_place();
    int selected_row() const;
    void select_row(int row);
    void show_zone();
    void zone_chosen();

    std::shared_ptr<const PlaceSource> source_;
    QTimeZone system_zone_;
    QLineEdit* field_;
    QListWidget* list_;
    QComboBox* zone_;
    QLabel* status_;
    QPushButton* take_;
    QPushButton* back_;
    QPushButton* cancel_ = nullptr;
    QFutureWatcher<Search>* search_;

    QString searched_text_;     // the text of the running search
    QString shown_text_;        // the text whose matches the list shows
    std::vector<Place> shown_;  // those matches, in the list's order, with the zones chosen
    std::vector<QByteArray> guessed_;  // the zone each match came with
    bool take_when_found_ = false;
    bool showing_zone_ = false;  // the zone box is being filled, not chosen from

    Outcome outcome_ = Outcome::Cancelled;
    std::optional<Place> picked_;
};

}  // namespace quendar
