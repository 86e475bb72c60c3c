#include "sky/skyview.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "accessibility/announcement.h"
#include "accessibility/skyplotaccessible.h"
#include "model/germantexts.h"
#include "model/monthmodel.h"
#include "model/phase_pictures.h"
#include "model/shield.h"
#include "sheet/picturesheets.h"

namespace quendar {

namespace {

const QString needs_place = QStringLiteral(
    "Für den Himmel des Tages braucht Quendar einen Ort: wo der Mond auf- und untergeht, wie hoch er steht und "
    "wie er geneigt ist, hängt davon ab, von wo man ihn sieht.");

}  // namespace

MoonPicture::MoonPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
}

void MoonPicture::set_picture(int picture, qreal turn, const QColor& background) {
    picture_ = picture;
    turn_ = turn;
    background_ = background;
    render();
    update();
}

void MoonPicture::clear() {
    picture_ = -1;
    render();
    update();
}

void MoonPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    render();
}

void MoonPicture::render() {
    const qreal ratio = devicePixelRatioF();
    image_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    if (picture_ < 0 || picture_ >= phase_picture_count) return;
    // The 2x sheet always: the picture is shown larger than on the sheet.
    if (sheet_.isNull()) sheet_ = load_picture_sheet(2);
    const PictureRect r = phase_picture_rect(picture_);
    const QRect source(r.left * 2, r.top * 2, (r.right - r.left) * 2, (r.bottom - r.top) * 2);
    QPainter painter(&image_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(box, 6, 6);
    // The picture about its centre; the disc alone (its black square would
    // show turned).
    const qreal side = std::min(box.width(), box.height()) - 8;
    const qreal disc = side * phase_disc_diameter / phase_picture_size;
    painter.translate(box.center());
    painter.rotate(turn_);
    QPainterPath clip;
    clip.addEllipse(QPointF(0, 0), disc / 2 + 0.5, disc / 2 + 0.5);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(-side / 2, -side / 2, side, side), sheet_, source);
}

void MoonPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
}

SkyView::SkyView(DaySkyModel* model, QWidget* parent) : QWidget(parent, Qt::Window), model_(model) {
    setObjectName(QStringLiteral("skyview"));
    setWindowTitle(QStringLiteral("Am Himmel"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    install_sky_plot_accessibility();

    // Two pages, one shown: the sky, or the offer of a place.  Not a
    // stacked widget, which screen readers would name as a layer before
    // every page's contents.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    sky_page_ = new QWidget(this);
    auto* sky_page = sky_page_;
    auto* layout = new QVBoxLayout(sky_page);
    title_ = new QLabel(sky_page);
    title_->setObjectName(QStringLiteral("skytitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);
    plot_ = new SkyPlot(sky_page);
    plot_->setObjectName(QStringLiteral("skyplot"));
    plot_->setAccessibleName(QStringLiteral("Höhe des Mondes und der Sonne"));
    layout->addWidget(plot_, 1);
    auto* cursor_row = new QHBoxLayout;
    picture_ = new MoonPicture(sky_page);
    picture_->setObjectName(QStringLiteral("skypicture"));
    cursor_ = new QLabel(sky_page);
    cursor_->setObjectName(QStringLiteral("skycursor"));
    cursor_->setTextFormat(Qt::PlainText);
    cursor_->setWordWrap(true);
    cursor_row->addWidget(picture_);
    cursor_row->addWidget(cursor_, 1);
    layout->addLayout(cursor_row);
    facts_ = new QLabel(sky_page);
    facts_->setObjectName(QStringLiteral("skyfacts"));
    facts_->setTextFormat(Qt::PlainText);
    facts_->setWordWrap(true);
    facts_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    facts_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(facts_);
    outer->addWidget(sky_page);

    place_page_ = new QWidget(this);
    auto* place_page = place_page_;
    auto* place_layout = new QVBoxLayout(place_page);
    place_layout->addStretch(1);
    no_place_ = new QLabel(needs_place, place_page);
    no_place_->setObjectName(QStringLiteral("skynoplace"));
    no_place_->setWordWrap(true);
    no_place_->setAlignment(Qt::AlignCenter);
    place_layout->addWidget(no_place_);
    choose_ = new QPushButton(QStringLiteral("Ort wählen…"), place_page);
    choose_->setObjectName(QStringLiteral("skychoose"));
    place_layout->addWidget(choose_, 0, Qt::AlignHCenter);
    place_layout->addStretch(1);
    outer->addWidget(place_page);
    place_page_->hide();

    resize(820, 620);

    connect(choose_, &QPushButton::clicked, this, &SkyView::choose_place_requested);
    const auto report = [this](const QString& message) { emit failed(message); };
    connect(model_, &DaySkyModel::changed, this, [this, report] { shielded_by(report, [this] { show_sky(); }); });
    connect(plot_, &SkyPlot::cursor_moved, this,
            [this, report](int index) { shielded_by(report, [&] { show_cursor(index, false); }); });
    connect(plot_, &SkyPlot::cursor_keyed, this,
            [this, report](int index) { shielded_by(report, [&] { show_cursor(index, true); }); });
    show_sky();
}

bool SkyView::offers_place() const { return offers_place_; }

void SkyView::open_beside(QWidget* beside) {
    if (!placed_ && beside) {
        // No larger than the screen (a large scale factor on a small one).
        if (const QScreen* screen = beside->screen())
            resize(size().boundedTo(screen->availableGeometry().size() - QSize(16, 48)));
        // Right of the window where the screen has room, else left of it;
        // the window manager may decide otherwise.
        placed_ = true;
        const QRect frame = beside->frameGeometry();
        QPoint at(frame.right() + 8, frame.top());
        if (const QScreen* screen = beside->screen()) {
            const QRect room = screen->availableGeometry();
            if (at.x() + width() > room.right()) at.setX(std::max(room.left(), frame.left() - width() - 8));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
        }
        move(at);
    }
    show();
    raise();
    activateWindow();
    if (offers_place()) choose_->setFocus();
    else plot_->setFocus();
}

void SkyView::keyPressEvent(QKeyEvent* event) {
    // Escape closes the view, wherever in it the focus is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SkyView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The day is computed while the view is open, and only then.
    shielded_by([this](const QString& message) { emit failed(message); }, [this] { model_->set_active(true); });
}

void SkyView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) model_->set_active(false);
}

void SkyView::show_sky() {
    const bool place = model_->has_place();
    const bool was_offering = offers_place();
    offers_place_ = !place;
    sky_page_->setVisible(place);
    place_page_->setVisible(!place);
    if (!place && !was_offering && isActiveWindow()) choose_->setFocus();
    const DaySky* sky = model_->sky();
    plot_->set_sky(sky);
    sky_plot_changed(plot_);
    if (!sky) {
        title_->setText(QString());
        cursor_->setText(QString());
        picture_->clear();
        facts_->setText(model_->error());
        facts_->setAccessibleDescription(model_->error());
        return;
    }
    title_->setText(QStringLiteral("%1 · %2, 12 Uhr, bis %3, 12 Uhr")
                        .arg(sky->place_name, long_german_date(sky->date), long_german_date(sky->date.addDays(1))));
    const QStringList lines = day_sky_lines(*sky);
    facts_->setText(lines.join(QLatin1Char('\n')));
    facts_->setAccessibleName(QStringLiteral("Der Himmel des Tages"));
    facts_->setAccessibleDescription(spoken_text(lines.join(QLatin1Char('\n'))));
    if (!cursor_started_ && !sky->samples.empty()) {
        // The first day starts at midnight, the middle of the night; later
        // days keep the cursor's minute.
        cursor_started_ = true;
        plot_->set_cursor(static_cast<int>(sky->samples.size()) / 2);
    }
    show_cursor(plot_->cursor(), false);
}

void SkyView::show_cursor(int index, bool announce_it) {
    const DaySky* sky = model_->sky();
    if (!sky || sky->samples.empty()) return;
    const SkySample& sample = sky->samples[static_cast<std::size_t>(index)];
    const QString line = cursor_line(*sky, sample);
    cursor_->setText(line);
    cursor_->setAccessibleName(spoken_text(line));
    if (const std::optional<long double> limb = model_->bright_limb_at(sample.tt)) {
        const auto turn = static_cast<qreal>(picture_turn(sky->waxing, *limb));
        picture_->set_picture(sky->picture, turn, band_color(sky_band(sample.sun_true_altitude)));
    } else {
        picture_->clear();
    }
    if (announce_it) announce(this, spoken_text(line));
}

}  // namespace quendar
