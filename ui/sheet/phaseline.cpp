#include "sheet/phaseline.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <exception>
#include <utility>

#include "model/phase_pictures.h"
#include "sheet/tooltips.h"

namespace quendar {

namespace {

// Between the mark and the text, and between two entries (narrower where
// the panel's font is wide).
constexpr int mark_gap = 4;
constexpr int entry_gap = 14, narrowest_entry_gap = 4;

// The disc of a picture is about 46 pixels across, centred in its 52 x 52
// place on the 1x sheet (92 in 104 on the 2x sheet); a 48-pixel square (96)
// keeps a thin black rim around it, which outlines a full moon against the
// light panel.
constexpr int disc_square = 48;

// The mark of a picture cut from the sheet of the given scale.
QImage round_mark(const QImage& sheet, int scale, int picture, int device_size) {
    const PictureRect r = phase_picture_rect(picture);
    const int inset = scale * (phase_picture_size - disc_square) / 2;
    QImage square = sheet.copy(scale * r.left + inset, scale * r.top + inset, scale * disc_square, scale * disc_square)
                        .scaled(device_size, device_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    square.setDevicePixelRatio(1.0);
    // An antialiased disc, then the photograph through it.
    QImage mark(device_size, device_size, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(0, 0, device_size, device_size));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(0, 0, square);
    }
    mark.setDevicePixelRatio(static_cast<qreal>(device_size) / QuarterMarks::mark_size);
    return mark;
}

}  // namespace

QuarterMarks::QuarterMarks(std::function<PictureSheets(qreal)> sheets) : sheets_(std::move(sheets)) {}

void QuarterMarks::make(qreal device_pixel_ratio) {
    const int scale = device_pixel_ratio > 1 ? 2 : 1;
    std::array<QImage, 4>& marks = marks_[static_cast<std::size_t>(scale - 1)];
    if (!marks[0].isNull() || !sheets_) return;
    const PictureSheets sheets = sheets_(scale);
    const QImage& sheet = scale > 1 ? sheets.large : sheets.normal;
    std::array<QImage, 4> made;
    for (std::size_t q = 0; q < 4; ++q) made[q] = round_mark(sheet, scale, static_cast<int>(q) * 7, scale * mark_size);
    marks = std::move(made);
}

const QImage& QuarterMarks::at(Quarter quarter, qreal device_pixel_ratio) const {
    const std::size_t wanted = device_pixel_ratio > 1 ? 1 : 0;
    const std::size_t q = static_cast<std::size_t>(quarter);
    return marks_[wanted][q].isNull() ? marks_[1 - wanted][q] : marks_[wanted][q];
}

// --- PhaseEntry ---

PhaseEntry::PhaseEntry(QWidget* parent, const QuarterMarks& marks, const LocalPhase& phase, const PhaseNote& note)
    : QWidget(parent), marks_(marks), quarter_(phase.quarter), eclipse_(note.eclipse), text_(phase_short_text(phase)),
      full_text_(phase_full_text(phase, note.text)) {
    // A Tab stop, so that a screen reader reads the entries one by one.
    setFocusPolicy(Qt::TabFocus);
    // Read as sentences: Orca reads the "·" before an eclipse as
    // "Mittelpunkt" and the tooltip's line breaks as nothing.  The tooltip
    // is shown by event(), not set as the widget's: Qt would hand it to
    // screen readers as the entry's description, read after the name.
    setAccessibleName(phase_spoken_text(phase, note.text));
}

bool PhaseEntry::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        show_tooltip(this, static_cast<QHelpEvent*>(event)->globalPos(), full_text_, rect());
        return true;
    }
    return QWidget::event(event);
}

QSize PhaseEntry::sizeHint() const {
    return QSize(QuarterMarks::mark_size + mark_gap + fontMetrics().horizontalAdvance(text_),
                 fontMetrics().height());
}

void PhaseEntry::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int size = QuarterMarks::mark_size;
    const QRect mark(0, (height() - size) / 2, size, size);
    // Without its mark (the picture sheets failed) the entry still shows
    // its text.
    const QImage& picture = marks_.at(quarter_, devicePixelRatioF());
    if (!picture.isNull()) painter.drawImage(mark, picture);
    if (eclipse_ != PhaseNote::Eclipse::None) {
        // A ring round the mark: the copper of the eclipsed Moon, or the
        // orange of the Sun's corona.  Drawn over the disc's edge, so that
        // the entry keeps its size and the ring reads on the panel's grey.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(eclipse_ == PhaseNote::Eclipse::Lunar ? QColor(0xc0, 0x3a, 0x1a) : QColor(0xe0, 0x8a, 0x00),
                            2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(mark).adjusted(1, 1, -1, -1));
        painter.restore();
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(size + mark_gap, 0, width() - size - mark_gap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(0, 6, 0, -6);
        focus.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

// --- PhaseLine ---

PhaseLine::PhaseLine(QWidget* parent, QuarterMarks marks) : QWidget(parent), marks_(std::move(marks)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Mondphasen"));
}

void PhaseLine::set_phases(const QString& month_title, const std::vector<LocalPhase>& phases,
                           const std::vector<PhaseNote>& notes) {
    // An entry that has the focus passes it on to the new entry in its
    // place (Alt+H or the wheel while reading the line).
    const QList<PhaseEntry*> old = entries();
    const qsizetype focused = std::find_if(old.begin(), old.end(), [](PhaseEntry* e) { return e->hasFocus(); }) -
                              old.begin();
    qDeleteAll(old);
    setAccessibleName(QStringLiteral("Mondphasen ") + month_title);
    make_marks();
    QList<PhaseEntry*> created;
    int widths = 0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        created.append(new PhaseEntry(this, marks_, phases[i], i < notes.size() ? notes[i] : PhaseNote{}));
        widths += created.back()->sizeHint().width();
    }
    const int gaps = static_cast<int>(created.size()) - 1;
    const int gap = gaps > 0 ? std::clamp((width() - widths) / gaps, narrowest_entry_gap, entry_gap) : 0;
    int x = 0;
    for (PhaseEntry* entry : created) {
        entry->setGeometry(x, 0, entry->sizeHint().width(), height());
        entry->show();
        x += entry->width() + gap;
    }
    if (focused < old.size() && !created.isEmpty())
        created[std::min(focused, created.size() - 1)]->setFocus(Qt::OtherFocusReason);
}

void PhaseLine::make_marks() {
    try {
        marks_.make(devicePixelRatioF());
    } catch (...) {
        if (!std::exchange(mark_failure_reported_, true)) emit failed(message_of(std::current_exception()));
    }
}

void PhaseLine::set_marks(QuarterMarks marks) {
    // The entries refer to marks_, which stays where it is: they show the
    // new marks at their next paint.
    marks_ = std::move(marks);
    mark_failure_reported_ = false;
    make_marks();
    for (PhaseEntry* entry : entries()) entry->update();
}

void PhaseLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On a screen of another pixel ratio the entries need the marks of that
    // ratio: made when the window arrives there, not at its next paint.
    QWindow* handle = window()->windowHandle();
    if (screen_watched_ || !handle) return;
    screen_watched_ = true;
    connect(handle, &QWindow::screenChanged, this, [this] {
        make_marks();
        for (PhaseEntry* entry : entries()) entry->update();
    });
}

QList<PhaseEntry*> PhaseLine::entries() const {
    return findChildren<PhaseEntry*>(Qt::FindDirectChildrenOnly);
}

}  // namespace quendar
